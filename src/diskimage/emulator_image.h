// SPDX-License-Identifier: GPL-3.0-or-later
// The image formats of emulators (qcow2, VDI, VMDK, dynamic VHD, VHDX, QED),
// written in place through QEMU's own block drivers: qemu-nbd serves the
// image on a Unix socket in a private folder and nbdfuse shows its disk as
// one raw file there, which the FAT steps then read and write like a raw
// image. The format's own bookkeeping (UUIDs, snapshots, backing files,
// allocation tables) stays with the code that owns it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "diskimage/server_records.h"
#include "platform/end_signals_held.h"
#include "platform/passed_file.h"
#include "platform/supervised_process.h"

namespace glimmerly {

class ImageChain;

struct EmulatorFormat {
    std::string driver;   // QEMU's name of the format: "qcow2", "vdi", "vmdk", "vpc", "vhdx", "qed"
    std::string name;     // as we show it: "qcow2", "VDI (VirtualBox)", "dynamic VHD"...
    std::string refused;  // why QEMU cannot write it in place; "" when it can
};

// The emulator format of an image from its first 512 bytes; nothing for a
// raw image, a fixed VHD and anything else.
std::optional<EmulatorFormat> EmulatorFormatOf(std::span<const std::uint8_t> head);

// Why this machine cannot mount an emulator's image ("" when it can): the
// missing program or device, and the Debian packages that bring it.
std::string MissingMountTools();

// The image's disk mounted as one raw file for as long as the object lives.
// Every way out ends it the same way: the file flushed, unmounted, the
// server ended by its process id, the private folder removed; the
// termination signals are held meanwhile and delivered afterwards.
class EmulatorImageMount {
public:
    // `image` is the user's image opened by us (read-write unless
    // `readOnly`); the helpers reach it only through its descriptor. It is
    // inspected first (image_chain.h). Throws DiskImageError with the
    // message to show.
    EmulatorImageMount(const std::string& imagePath, const PassedFile& image, const EmulatorFormat& format,
                       bool readOnly);
    ~EmulatorImageMount();
    EmulatorImageMount(const EmulatorImageMount&) = delete;
    EmulatorImageMount& operator=(const EmulatorImageMount&) = delete;

    // The raw file that stands for the image's disk.
    const std::string& diskPath() const { return diskPath_; }
    const EmulatorFormat& format() const { return format_; }

private:
    void makePrivateFolder();
    void startServer(bool readOnly);
    void mountDisk(bool readOnly);
    // The reason qemu-nbd gave for ending, in our words.
    std::string serverRefusal();
    void tearDown();

    EndSignalsHeld signalsHeld_;
    std::string imagePath_;
    EmulatorFormat format_;
    std::unique_ptr<ImageChain> chain_;     // the image's descriptor and its backing files, opened read-only by us
    std::unique_ptr<ServerRecord> record_;  // names the folder and the helpers below until they are gone
    std::string folder_;
    std::string socketPath_;
    std::string mountPoint_;
    std::string diskPath_;
    bool mounted_ = false;
    std::chrono::steady_clock::time_point deadline_;  // for the server and the mount to start
    std::unique_ptr<SupervisedProcess> server_;
    std::unique_ptr<SupervisedProcess> fuse_;
};

}  // namespace glimmerly
