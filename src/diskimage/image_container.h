// SPDX-License-Identifier: GPL-3.0-or-later
// The container around a disk's sectors: raw, or a fixed VHD (raw sectors
// followed by a 512-byte footer). The formats of other emulators (qcow2,
// VDI, VMDK, dynamic VHD, VHDX, QED) are recognised by their magic and
// refused with the qemu-img command that turns them into a raw image.
#pragma once

#include <cstdint>
#include <string>

#include "platform/binary_file.h"

namespace glimmerly {

struct ImageContainer {
    bool fixedVhd = false;
    std::int64_t dataSize = 0;  // bytes of disk sectors, from offset 0
};

// Throws DiskImageError for an image too small to hold a sector and for
// every container other than raw and fixed VHD.
ImageContainer IdentifyContainer(const InputFile& image);

}  // namespace glimmerly
