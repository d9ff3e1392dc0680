// SPDX-License-Identifier: GPL-3.0-or-later
// ChangeShadow: the bookkeeping copied in, and after the change, the pages
// the memory file holds (SEEK_DATA) walked: inside the bookkeeping they are
// compared sector by sector with what was read; in the data area a cluster
// that was free is taken whole (the holes in it read as zeros, which a free
// cluster may hold); anything else must still read as zeros.
#include "diskimage/change_shadow.h"

#include <algorithm>
#include <limits>
#include <set>

#include "diskimage/disk_image_error.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

// FAT32's root folder is at most as long as any FAT folder: 65536 entries.
constexpr std::int64_t kLongestFolder = 65536 * 32;

std::uint32_t FatEntry(const std::vector<std::uint8_t>& fat, const std::string& type, std::int64_t cluster)
{
    const auto c = static_cast<std::size_t>(cluster);
    if (type == "FAT12") {
        const std::size_t at = c + c / 2;
        const std::uint32_t v = static_cast<std::uint32_t>(fat[at]) | static_cast<std::uint32_t>(fat[at + 1]) << 8;
        return (c & 1) != 0 ? v >> 4 : v & 0xFFF;
    }
    if (type == "FAT16")
        return static_cast<std::uint32_t>(fat[2 * c]) | static_cast<std::uint32_t>(fat[2 * c + 1]) << 8;
    const std::size_t at = 4 * c;
    return (static_cast<std::uint32_t>(fat[at]) | static_cast<std::uint32_t>(fat[at + 1]) << 8 |
            static_cast<std::uint32_t>(fat[at + 2]) << 16 | static_cast<std::uint32_t>(fat[at + 3]) << 24) &
           0x0FFFFFFFu;
}

JournalRegion ReadRegion(const ImageWriteLock& image, std::int64_t offset, std::int64_t length)
{
    JournalRegion region;
    region.offset = offset;
    region.bytes.resize(static_cast<std::size_t>(length));
    image.readAt(offset, region.bytes);
    return region;
}

bool AllZero(const std::vector<std::uint8_t>& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

std::vector<JournalRegion> VolumeBookkeeping(const ImageWriteLock& image, const FatVolume& volume)
{
    const FatBootSector& fat = volume.fat;
    const std::int64_t sector = fat.bytesPerSector;
    std::vector<JournalRegion> regions;
    if (fat.fatType != "FAT32") {
        // Boot sector, reserved sectors, the FATs and the fixed root folder lie end to end.
        regions.push_back(ReadRegion(image, volume.offset, fat.firstDataSector * sector));
        return regions;
    }
    regions.push_back(ReadRegion(image, volume.offset, (fat.reservedSectors + fat.fatCount * fat.fatSectors) * sector));
    const std::vector<std::uint8_t> firstFat(
        regions.front().bytes.begin() + static_cast<std::ptrdiff_t>(fat.reservedSectors * sector),
        regions.front().bytes.begin() + static_cast<std::ptrdiff_t>((fat.reservedSectors + fat.fatSectors) * sector));
    const std::int64_t dataStart = volume.offset + fat.firstDataSector * sector;
    std::int64_t cluster = fat.rootCluster;
    for (std::int64_t steps = 0;; ++steps) {
        if (cluster < 2 || cluster >= fat.clusterCount + 2 || steps > fat.clusterCount)
            throw DiskImageError(DamagedImageMessage(
                volume.imagePath, "the chain of clusters of the root folder of " + volume.where() + " is broken"));
        if ((steps + 1) * fat.clusterBytes > kLongestFolder + fat.clusterBytes)
            throw DiskImageError(DamagedImageMessage(
                volume.imagePath, "the root folder of " + volume.where() + " is longer than a FAT folder can be"));
        regions.push_back(ReadRegion(image, dataStart + (cluster - 2) * fat.clusterBytes, fat.clusterBytes));
        const std::uint32_t next = FatEntry(firstFat, "FAT32", cluster);
        if (next >= 0x0FFFFFF8u)
            break;
        cluster = next;
    }
    std::sort(regions.begin() + 1, regions.end(),
              [](const JournalRegion& a, const JournalRegion& b) { return a.offset < b.offset; });
    for (std::size_t i = 1; i < regions.size(); ++i)
        if (regions[i].offset == regions[i - 1].offset)
            throw DiskImageError(DamagedImageMessage(
                volume.imagePath, "the chain of clusters of the root folder of " + volume.where() + " is broken"));
    return regions;
}

std::uint64_t BookkeepingSumNow(const ImageWriteLock& image, const std::vector<JournalRegion>& regions)
{
    BookkeepingSum sum;
    std::vector<std::uint8_t> buf;
    for (const JournalRegion& r : regions) {
        buf.resize(r.bytes.size());
        image.readAt(r.offset, buf);
        sum.add(buf);
    }
    return sum.value();
}

ChangeShadow::ChangeShadow(const ImageWriteLock& image, const FatVolume& volume)
    : volume_(volume), bookkeeping_(VolumeBookkeeping(image, volume)), file_(image.size())
{
    BookkeepingSum sum;
    for (const JournalRegion& r : bookkeeping_) {
        file_.writeAt(r.offset, r.bytes);
        sum.add(r.bytes);
    }
    sum_ = sum.value();
}

std::vector<ShadowWrite> ChangeShadow::bookkeepingWrites() const
{
    std::vector<ShadowWrite> writes;
    std::vector<std::uint8_t> now;
    for (const JournalRegion& r : bookkeeping_) {
        now.resize(r.bytes.size());
        file_.readAt(r.offset, now);
        const std::size_t sectors = r.bytes.size() / kJournalSector;
        for (std::size_t s = 0; s < sectors;) {
            const auto differs = [&](std::size_t i) {
                return !std::equal(r.bytes.begin() + static_cast<std::ptrdiff_t>(i * kJournalSector),
                                   r.bytes.begin() + static_cast<std::ptrdiff_t>((i + 1) * kJournalSector),
                                   now.begin() + static_cast<std::ptrdiff_t>(i * kJournalSector));
            };
            if (!differs(s)) {
                ++s;
                continue;
            }
            std::size_t end = s + 1;
            while (end < sectors && differs(end))
                ++end;
            ShadowWrite w;
            w.offset = r.offset + static_cast<std::int64_t>(s) * kJournalSector;
            const auto from = static_cast<std::ptrdiff_t>(s * kJournalSector);
            const auto to = static_cast<std::ptrdiff_t>(end * kJournalSector);
            w.before.assign(r.bytes.begin() + from, r.bytes.begin() + to);
            w.after.assign(now.begin() + from, now.begin() + to);
            writes.push_back(std::move(w));
            s = end;
        }
    }
    return writes;
}

std::vector<ShadowWrite> ChangeShadow::dataWrites() const
{
    const FatBootSector& fat = volume_.fat;
    const std::int64_t dataStart = volume_.offset + fat.firstDataSector * kJournalSector;
    const std::int64_t volumeEnd = volume_.offset + fat.totalSectors * kJournalSector;
    const std::int64_t clusterEnd = dataStart + fat.clusterCount * fat.clusterBytes;
    const std::vector<std::uint8_t>& head = bookkeeping_.front().bytes;
    const std::vector<std::uint8_t> firstFat(
        head.begin() + static_cast<std::ptrdiff_t>(fat.reservedSectors * kJournalSector),
        head.begin() + static_cast<std::ptrdiff_t>((fat.reservedSectors + fat.fatSectors) * kJournalSector));
    const auto refuse = [&](std::int64_t offset) {
        return DiskImageError("Cannot make the change in " + ShownName(volume_.imagePath) + ": mtools wrote at offset " +
                              std::to_string(offset) + ", outside what the change may touch on " + volume_.where() +
                              ". Nothing was written.");
    };
    // The next place from `at` where the kind of byte changes.
    const auto nextEdge = [&](std::int64_t at) {
        std::int64_t edge = std::numeric_limits<std::int64_t>::max();
        for (const JournalRegion& r : bookkeeping_) {
            if (r.offset > at)
                edge = std::min(edge, r.offset);
            else if (at < r.offset + static_cast<std::int64_t>(r.bytes.size()))
                edge = std::min(edge, r.offset + static_cast<std::int64_t>(r.bytes.size()));
        }
        for (const std::int64_t e : {dataStart, clusterEnd, volumeEnd})
            if (e > at)
                edge = std::min(edge, e);
        if (at >= dataStart && at < clusterEnd)
            edge = std::min(edge, dataStart + ((at - dataStart) / fat.clusterBytes + 1) * fat.clusterBytes);
        return edge;
    };
    const auto inBookkeeping = [&](std::int64_t at) {
        return std::any_of(bookkeeping_.begin(), bookkeeping_.end(), [&](const JournalRegion& r) {
            return at >= r.offset && at < r.offset + static_cast<std::int64_t>(r.bytes.size());
        });
    };
    std::set<std::int64_t> filled;  // free clusters the change wrote into
    std::vector<std::uint8_t> piece;
    for (const auto& [from, to] : file_.writtenRanges(0, file_.size())) {
        for (std::int64_t at = from; at < to;) {
            const std::int64_t end = std::min(to, nextEdge(at));
            if (inBookkeeping(at)) {
                at = end;
                continue;
            }
            if (at >= dataStart && at < clusterEnd) {
                const std::int64_t cluster = (at - dataStart) / fat.clusterBytes + 2;
                if (FatEntry(firstFat, fat.fatType, cluster) == 0) {
                    filled.insert(cluster);
                    at = end;
                    continue;
                }
            }
            piece.resize(static_cast<std::size_t>(end - at));
            file_.readAt(at, piece);
            if (!AllZero(piece))
                throw refuse(at);
            at = end;
        }
    }
    std::vector<ShadowWrite> writes;
    for (auto it = filled.begin(); it != filled.end();) {
        const std::int64_t first = *it;
        std::int64_t last = first;
        for (++it; it != filled.end() && *it == last + 1; ++it)
            last = *it;
        ShadowWrite w;
        w.offset = dataStart + (first - 2) * fat.clusterBytes;
        w.after.resize(static_cast<std::size_t>((last - first + 1) * fat.clusterBytes));
        file_.readAt(w.offset, w.after);
        writes.push_back(std::move(w));
    }
    return writes;
}

}  // namespace glimmerly
