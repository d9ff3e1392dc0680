// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the partition table and boot-sector checks on any disk.
// The input describes a disk: its first byte the partition asked for (0 to
// 4), the next four its size in 512-byte sectors (so a small input stands
// for a large disk, holes reading as zeros), the rest its first bytes. A
// volume found must lie inside the disk and have a sound layout; anything
// else is refused with a message, never a wild read or a crash.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "diskimage/disk_image_error.h"
#include "diskimage/fat_volume.h"
#include "diskimage/image_container.h"
#include "platform/io_error.h"

namespace {

class FuzzedDisk : public glimmerly::ImageBytes {
public:
    FuzzedDisk(std::span<const std::uint8_t> head, std::int64_t size) : head_(head), size_(size) {}
    const std::string& path() const override { return path_; }
    std::int64_t size() const override { return size_; }
    std::size_t readSomeAt(std::int64_t offset, std::span<std::uint8_t> buf) const override
    {
        if (offset < 0 || offset >= size_)
            return 0;
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(buf.size()), size_ - offset));
        std::fill(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n), std::uint8_t{0});
        if (offset < static_cast<std::int64_t>(head_.size())) {
            const auto from = static_cast<std::size_t>(offset);
            std::memcpy(buf.data(), head_.data() + from, std::min(n, head_.size() - from));
        }
        return n;
    }

private:
    std::span<const std::uint8_t> head_;
    std::int64_t size_;
    std::string path_ = "fuzzed.img";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const int partition = data[0] % 5;
    const std::int64_t sectors = static_cast<std::int64_t>(data[1]) | static_cast<std::int64_t>(data[2]) << 8 |
                                 static_cast<std::int64_t>(data[3]) << 16 | static_cast<std::int64_t>(data[4]) << 24;
    const FuzzedDisk disk({data + 5, size - 5}, sectors * 512);
    try {
        const glimmerly::FatVolume volume = glimmerly::FindFatVolume(disk, partition);
        const glimmerly::FatBootSector& fat = volume.fat;
        if (volume.offset < 0 || volume.offset % 512 != 0 || fat.totalSectors <= 0 ||
            volume.offset + fat.totalSectors * 512 > disk.size() || fat.firstDataSector >= fat.totalSectors ||
            fat.clusterCount <= 0 || fat.clusterBytes <= 0 ||
            fat.firstDataSector + fat.clusterCount * fat.sectorsPerCluster > fat.totalSectors)
            std::abort();
        if (fat.fatType == "FAT32" &&
            (fat.rootCluster < 2 || fat.rootCluster >= fat.clusterCount + 2 || fat.fsInfoSector >= fat.reservedSectors))
            std::abort();
    } catch (const glimmerly::DiskImageError&) {
    } catch (const glimmerly::IoError&) {
    }
    // The boot sector's reader on the bytes as they come, against any room.
    if (size - 5 >= 512) {
        if (auto fat = glimmerly::ReadFatBootSector({data + 5, size - 5}))
            (void)glimmerly::FatGeometryProblem(*fat, sectors * 512);
    }
    return 0;
}
