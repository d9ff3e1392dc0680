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

class ImageBytes;

// What a FAT boot sector says about its file system: the fields of its BPB
// as they are, and what follows from them once they have passed
// FatGeometryProblem.
struct FatBootSector {
    std::string fatType;  // "FAT12", "FAT16" or "FAT32"
    std::int64_t clusterBytes = 0;
    std::int64_t bytesPerSector = 0;
    std::int64_t sectorsPerCluster = 0;
    std::int64_t reservedSectors = 0;
    std::int64_t fatCount = 0;
    std::int64_t rootEntries = 0;
    std::int64_t totalSectors = 0;
    std::int64_t fatSectors = 0;  // of one FAT
    bool fat32Layout = false;     // the 16-bit FAT size is 0: the FAT32 BPB
    bool namedFat12Or16 = false;  // its file system type text says FAT12 or FAT16
    std::int64_t fsInfoSector = 0;
    std::int64_t backupBootSector = 0;
    std::int64_t rootCluster = 0;
    std::int64_t clusterCount = 0;
    std::int64_t rootSectors = 0;      // FAT12/16's fixed root folder
    std::int64_t firstDataSector = 0;  // of cluster 2, from the boot sector
};

// The boot sector's BPB read; nothing when `sector` (512 bytes or more) is
// not the boot sector of a FAT file system. A FAT boot sector with damaged
// fields is still read: FatGeometryProblem names what is wrong with it.
std::optional<FatBootSector> ReadFatBootSector(std::span<const std::uint8_t> sector);

// What is wrong with the boot sector's layout for a volume of
// `availableBytes` (what the partition or the file holds from the boot
// sector on): "the number of FATs is 255, where a FAT file system has 1 or
// 2"; "" when every field is sound. Fills in the type and the derived sizes.
std::string FatGeometryProblem(FatBootSector& fat, std::int64_t availableBytes);

// "win95.img is damaged: <problem>. Nothing was written. ... fsck.fat first."
std::string DamagedImageMessage(const std::string& imagePath, const std::string& problem);

struct FatVolume {
    std::string imagePath;
    std::string container;            // "raw disk image", "raw floppy or partition image", "fixed VHD"
    int partition = 0;                // 1 to 4 in the MBR; 0 when the image has no partition table
    std::int64_t offset = 0;          // of the boot sector, in bytes from the start of the image
    std::int64_t availableBytes = 0;  // the partition's (or the file's) bytes from the boot sector on
    FatBootSector fat;
    std::string imageFormat;  // the emulator format around the disk ("qcow2", "VDI (VirtualBox)"...); "" for none
    // "partition 1 (FAT16)", or "the FAT12 file system" when there is no table.
    std::string where() const;
};

// Finds the volume to write into: partition `partition` (1 to 4) of the
// MBR, or with 0 the first partition whose type byte is FAT12, FAT16 or
// FAT32 (or the whole image when it has no table). Throws DiskImageError
// with the message to show when the image is refused (a damaged boot
// sector among the reasons), IoError when it cannot be read.
FatVolume FindFatVolume(const std::string& imagePath, int partition);
FatVolume FindFatVolume(const ImageBytes& image, int partition);

// The command that makes a raw image of `imagePath`, which we can write into.
std::string ConvertCommand(const std::string& imagePath);

}  // namespace glimmerly
