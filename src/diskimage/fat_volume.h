// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the FAT file system inside a disk image: a raw disk with an MBR
// partition table, a raw floppy or partition without one, or a fixed VHD.
// Other image formats and other file systems are recognised and refused.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace glimmerly {

// What a FAT boot sector says about its file system.
struct FatBootSector {
    std::string fatType;  // "FAT12", "FAT16" or "FAT32"
    std::int64_t clusterBytes = 0;
};

// The boot sector's BPB read and checked; nothing when `sector` (512 bytes
// or more) is not the boot sector of a FAT file system.
std::optional<FatBootSector> ReadFatBootSector(std::span<const std::uint8_t> sector);

struct FatVolume {
    std::string imagePath;
    std::string container;    // "raw disk image", "raw floppy or partition image", "fixed VHD"
    int partition = 0;        // 1 to 4 in the MBR; 0 when the image has no partition table
    std::int64_t offset = 0;  // of the boot sector, in bytes from the start of the image
    FatBootSector fat;
    // "partition 1 (FAT16)", or "the FAT12 file system" when there is no table.
    std::string where() const;
};

// Finds the volume to write into: partition `partition` (1 to 4) of the
// MBR, or with 0 the first partition whose type byte is FAT12, FAT16 or
// FAT32 (or the whole image when it has no table). Throws DiskImageError
// with the message to show when the image is refused, IoError when it
// cannot be read.
FatVolume FindFatVolume(const std::string& imagePath, int partition);

// The command that makes a raw image of `imagePath`, which we can write into.
std::string ConvertCommand(const std::string& imagePath);

}  // namespace glimmerly
