// SPDX-License-Identifier: GPL-3.0-or-later
// An emulator image and its backing files, inspected one link at a time
// before QEMU serves them: each link's own facts from plain qemu-img info
// (never --backing-chain, which would open whatever the links name), each
// backing name judged before it is opened, each backing file opened by us
// and checked (the user's own plain file, no less private than the image).
// What QEMU is then given is the chain spelled out by descriptor, the
// backing files as read-only nodes, so nothing but the image is written.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "diskimage/emulator_image.h"
#include "platform/passed_file.h"

namespace glimmerly {

class ImageChain {
public:
    // Throws DiskImageError with the refusal to show when any link names
    // something besides itself that QEMU would open, or cannot be read.
    ImageChain(const std::string& imagePath, const PassedFile& image, const EmulatorFormat& format, bool readOnly);

    // The descriptors QEMU is handed, as its 3, 4, ...: the image first.
    const std::vector<int>& fds() const { return fds_; }
    // The json: description QEMU opens the chain by, descriptor 3 + i
    // standing for link i.
    std::string servedJson() const;

private:
    std::vector<int> fds_;
    std::vector<std::string> drivers_;
    std::vector<std::unique_ptr<PassedFile>> backingFiles_;
};

// One link as QEMU is given it: descriptor 3 + `index` of `drivers`, with
// the links behind it as read-only nodes (`backing` null after the last).
std::string LinkJson(const std::vector<std::string>& drivers, std::size_t index, bool withBacking);

}  // namespace glimmerly
