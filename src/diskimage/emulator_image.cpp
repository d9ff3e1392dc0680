// SPDX-License-Identifier: GPL-3.0-or-later
// EmulatorImageMount: qemu-img tells what the image is (image_chain.h),
// qemu-nbd serves it, nbdfuse mounts it. None of them is given a name of
// the user's: the image and each backing file are descriptors we opened,
// passed down and named /proc/self/fd/N inside a json: description of our
// own, which also spells out the backing chain (QEMU would otherwise look
// for a relative backing file beside /proc/self/fd/N).
#include "diskimage/emulator_image.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "diskimage/disk_image_error.h"
#include "diskimage/image_chain.h"
#include "diskimage/image_container.h"
#include "diskimage/image_inspection.h"
#include "diskimage/helper_environment.h"
#include "platform/environment.h"
#include "platform/io_error.h"
#include "platform/mount_folder.h"
#include "platform/paths.h"
#include "platform/run_program.h"
#include "platform/text.h"
#include "platform/write_confinement.h"

namespace glimmerly {
namespace {

// One limit for the whole start: the server and the mount share a single deadline.
constexpr auto kStartLimit = std::chrono::seconds(20);

bool HasMagic(std::span<const std::uint8_t> bytes, std::size_t at, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    // The length is tested first, so a short file simply does not match. The magic is measured
    // with strlen and so cannot contain a zero byte.
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
}

std::uint32_t Big32(std::span<const std::uint8_t> b, std::size_t at)
{
    // Most significant byte first: 00 00 01 02 gives 258. Each byte is widened before its shift,
    // because a byte of 0x80 or more moved up 24 places would not fit a signed int.
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | static_cast<std::uint32_t>(b[at + 3]);
}

bool SaysRefused(const std::string& output) { return output.find("Connection refused") != std::string::npos; }

}  // namespace

std::optional<EmulatorFormat> EmulatorFormatOf(std::span<const std::uint8_t> head)
{
    if (HasMagic(head, 0, "QFI\xfb")) {
        if (Big32(head, 4) == 1)
            return std::nullopt;  // the first qcow, which QEMU no longer writes
        return EmulatorFormat{"qcow2", "qcow2", ""};
    }
    if (HasMagic(head, 0, "QED"))
        return EmulatorFormat{"qed", "QED", ""};
    if (head.size() >= 68 && head[64] == 0x7f && head[65] == 0x10 && head[66] == 0xda && head[67] == 0xbe)
        return EmulatorFormat{"vdi", "VDI (VirtualBox)", ""};
    if (HasMagic(head, 0, "KDMV"))
        return EmulatorFormat{"vmdk", "VMDK", ""};
    if (HasMagic(head, 0, "COWD"))
        return EmulatorFormat{"vmdk", "VMDK", ""};
    if (HasMagic(head, 0, "# Disk DescriptorFile"))
        return EmulatorFormat{"vmdk", "VMDK descriptor",
                              "its disk lies in extent files named inside it, which are opened by name"};
    if (HasMagic(head, 0, "vhdxfile"))
        return EmulatorFormat{"vhdx", "VHDX", ""};
    if (HasMagic(head, 0, "conectix")) {
        switch (Big32(head, 60)) {
        case 2:
            return std::nullopt;  // a fixed VHD whose footer is copied at its start: raw sectors
        case 3:
            return EmulatorFormat{"vpc", "dynamic VHD", ""};
        case 4:
            return EmulatorFormat{"vpc", "differencing VHD",
                                  "QEMU's VHD driver does not read a differencing VHD's parent, so it cannot be "
                                  "written in place; merge it into its parent first"};
        default:
            return EmulatorFormat{"vpc", "VHD of disk type " + std::to_string(Big32(head, 60)),
                                  "QEMU does not know that kind of VHD"};
        }
    }
    return std::nullopt;
}

std::string MissingMountTools()
{
    std::vector<std::string> missing;
    std::vector<std::string> packages;
    // One package brings both programs, so they are reported together even if only one is missing.
    if (!ProgramOnPath("qemu-img") || !ProgramOnPath("qemu-nbd")) {
        missing.push_back("qemu-img and qemu-nbd");
        packages.push_back("qemu-utils");
    }
    if (!ProgramOnPath("nbdfuse")) {
        missing.push_back("nbdfuse");
        packages.push_back("libnbd-bin");
    }
    if (!ProgramOnPath("fusermount3")) {
        missing.push_back("fusermount3");
        packages.push_back("fuse3");
    }
    // Tested apart from the programs: a container, for one, can have them all without the device.
    if (!CanReadAndWrite("/dev/fuse")) {
        missing.push_back("the device /dev/fuse");
        // The package may be listed already for fusermount3 and should be named once.
        if (std::find(packages.begin(), packages.end(), "fuse3") == packages.end())
            packages.push_back("fuse3");
    }
    if (missing.empty())
        return "";
    std::string what;
    // Joins the names as a sentence does: two give "a and b", three give "a, b and c".
    for (std::size_t i = 0; i < missing.size(); ++i)
        what += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
    std::string list;
    // Joined by spaces alone, since the same text also serves as the arguments of apt-get install.
    for (std::size_t i = 0; i < packages.size(); ++i)
        list += (i == 0 ? "" : " ") + packages[i];
    return "To write into it in place, this machine lacks " + what + " (Debian packages: " + list +
           "; install them with apt-get install " + list + ").";
}

EmulatorImageMount::EmulatorImageMount(const std::string& imagePath, const PassedFile& image,
                                       const EmulatorFormat& format, bool readOnly)
    : imagePath_(imagePath), format_(format)
{
    try {
        chain_ = std::make_unique<ImageChain>(imagePath, image, format, readOnly);
        makePrivateFolder();
        startServer(readOnly);
        mountDisk(readOnly);
    } catch (...) {
        tearDown();
        throw;
    }
}

void EmulatorImageMount::makePrivateFolder()
{
    // A folder only we can enter, for the socket and the mount point.
    std::string tempFolder = TemporaryFolder();
    if (std::error_code notThere; !std::filesystem::is_directory(tempFolder, notThere))
        tempFolder = "/tmp";  // TMPDIR names no folder
    const std::string parent = tempFolder.size() + 32 > UnixSocketPathMax() ? std::string("/tmp") : tempFolder;
    int error = 0;
    record_ = std::make_unique<ServerRecord>(imagePath_);
    folder_ = record_->makeFolder(parent, "glimmerly-image-", error);
    if (folder_.empty())
        throw DiskImageError("Cannot make a private folder for serving " + ShownName(imagePath_) + " (" +
                             IoErrorText(error) + ")");
    socketPath_ = folder_ + "/nbd.sock";
    mountPoint_ = folder_ + "/disk";
    diskPath_ = mountPoint_ + "/image";
    if (const int failed = MakeFolderOnly(mountPoint_); failed != 0)
        throw DiskImageError("Cannot make a private folder for serving " + ShownName(imagePath_) + " (" +
                             IoErrorText(failed) + ")");
}

void EmulatorImageMount::startServer(bool readOnly)
{
    // The chain spelled out node by node: the image read-write by its
    // descriptor, every backing file a read-only node by its own, nothing
    // left for QEMU to find by a name.
    std::vector<std::string> serve = {"qemu-nbd", "--socket=" + socketPath_, "--cache=writeback", "--shared=1"};
    if (readOnly)
        serve.push_back("--read-only");
    serve.push_back(chain_->servedJson());
    // Where the kernel can, qemu-nbd is kept from writing any file but the
    // image, so a name QEMU finds in the image that the inspection missed
    // still leads nowhere; elsewhere the inspection alone keeps them safe.
    // Should we die, the server dies at once: a SIGTERM that reaches
    // qemu-nbd while it starts is lost (it would then wait for ever for a
    // first client), and anything written since our last flush is the
    // journal's to undo either way.
    const WriteConfinement confinement(chain_->fds()[0], folder_);
    server_ = std::make_unique<SupervisedProcess>(serve, HelperEnvironment(), chain_->fds(), SIGKILL,
                                                  record_->processNoter(), confinement.ruleset());
    if (!server_->started())
        throw DiskImageError("Cannot run qemu-nbd: " + IoErrorText(server_->startError()));
    deadline_ = std::chrono::steady_clock::now() + kStartLimit;
    while (!IsSocket(socketPath_)) {
        if (!server_->running())
            throw DiskImageError(serverRefusal());
        if (std::chrono::steady_clock::now() > deadline_)
            throw DiskImageError("qemu-nbd did not start serving " + ShownName(imagePath_) + " in time");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string EmulatorImageMount::serverRefusal() { return QemuRefusal(imagePath_, format_.name, server_->output()); }

void EmulatorImageMount::mountDisk(bool readOnly)
{
    std::vector<std::string> mount = {"nbdfuse"};
    if (readOnly)
        mount.push_back("-r");
    mount.insert(mount.end(), {diskPath_, "--unix", socketPath_});
    record_->noteMount(mountPoint_);
    const auto startFuse = [&] {
        // SIGTERM, on which nbdfuse unmounts before it ends.
        fuse_ = std::make_unique<SupervisedProcess>(mount, HelperEnvironment(), std::vector<int>{}, SIGTERM,
                                                    record_->processNoter());
        if (!fuse_->started())
            throw DiskImageError("Cannot run nbdfuse: " + IoErrorText(fuse_->startError()));
    };
    startFuse();
    for (;;) {
        if (IsMountedFileBelow(diskPath_, folder_)) {
            mounted_ = true;
            return;
        }
        if (!fuse_->running()) {
            // qemu-nbd makes its socket file before it opens the image: a
            // server that then failed is why nbdfuse was refused, and its
            // reason is the one to tell. Until it listens, a refused
            // connection is tried again.
            const bool refused = SaysRefused(fuse_->output());
            if (refused && !server_->waitFor(20) && std::chrono::steady_clock::now() < deadline_) {
                startFuse();
                continue;
            }
            if (!server_->running())
                throw DiskImageError(serverRefusal());
            throw DiskImageError(FormatRefusal(imagePath_, format_.name) +
                                 "\nFUSE does not work on this machine (nbdfuse: " + ShownHelperText(fuse_->output()) +
                                 "); where it does, the image is written in place.");
        }
        if (std::chrono::steady_clock::now() > deadline_)
            throw DiskImageError("nbdfuse did not show " + ShownName(imagePath_) + " as a file in time");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

EmulatorImageMount::~EmulatorImageMount() { tearDown(); }

void EmulatorImageMount::tearDown()
{
    const std::vector<std::string> environment = HelperEnvironment();
    if (fuse_) {
        // The FUSE file's data reaches qemu-nbd on every fsync and close;
        // unmounting makes nbdfuse flush and end.
        if (fuse_->running() || mounted_) {
            const ProgramRun unmount = RunProgram({"fusermount3", "-u", mountPoint_}, environment);
            if (!unmount.succeeded())
                RunProgram({"fusermount3", "-u", "-z", mountPoint_}, environment);
        }
        if (!fuse_->waitFor(10000))
            fuse_->end();
        fuse_.reset();
    }
    mounted_ = false;
    if (server_) {
        // Without --persistent the server ends once its client goes; what is
        // left of it is ended here.
        if (!server_->waitFor(2000))
            server_->end();
        server_.reset();
    }
    chain_.reset();
    if (!folder_.empty()) {
        RemoveQuietly(socketPath_);
        RemoveQuietly(mountPoint_);
        RemoveQuietly(folder_);
        folder_.clear();
    }
    record_.reset();
}

}  // namespace glimmerly
