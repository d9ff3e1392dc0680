// SPDX-License-Identifier: GPL-3.0-or-later
// ChangeShadow: the bookkeeping copied in, and after the change, the pages
// the memory file holds (SEEK_DATA) walked: inside the bookkeeping they are
// compared sector by sector with what was read; in the data area a cluster
// that was free is taken whole (the holes in it read as zeros, which a free
// cluster may hold); anything else must still read as zeros.
#include "diskimage/change_shadow.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <set>

#include "diskimage/disk_image_error.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

// FAT32's root folder is at most as long as any FAT folder: 65536 entries.
constexpr std::int64_t kLongestFolder = 65536 * 32;
// The bookkeeping is read in pieces of this size: the FATs of a large FAT32
// volume are megabytes, and each byte is best touched once.
constexpr std::int64_t kPiece = 256 * 1024;

// Entry `cluster` of a FAT of `type`, of which `fat` holds the bytes from
// `origin` on.
std::uint32_t FatEntry(std::span<const std::uint8_t> fat, const std::string& type, std::int64_t cluster,
                       std::int64_t origin = 0)
{
    const auto b = [&](std::int64_t at) {
        return static_cast<std::uint32_t>(fat[static_cast<std::size_t>(at - origin)]);
    };
    if (type == "FAT12") {
        const std::int64_t at = cluster + cluster / 2;
        const std::uint32_t v = b(at) | b(at + 1) << 8;
        return (cluster & 1) != 0 ? v >> 4 : v & 0xFFF;
    }
    if (type == "FAT16")
        return b(2 * cluster) | b(2 * cluster + 1) << 8;
    return (b(4 * cluster) | b(4 * cluster + 1) << 8 | b(4 * cluster + 2) << 16 | b(4 * cluster + 3) << 24) &
           0x0FFFFFFFu;
}

// Entries of the image's first FAT, read two sectors at a time as asked
// for (a FAT12 entry may straddle two sectors).
class FatReader {
public:
    FatReader(const ImageWriteLock& image, const FatVolume& volume)
        : image_(image), type_(volume.fat.fatType),
          fatStart_(volume.offset + volume.fat.reservedSectors * kJournalSector),
          fatBytes_(volume.fat.fatSectors * kJournalSector)
    {
    }
    std::uint32_t entry(std::int64_t cluster)
    {
        const std::int64_t at = type_ == "FAT12" ? cluster + cluster / 2 : type_ == "FAT16" ? 2 * cluster : 4 * cluster;
        const std::int64_t sector = at / kJournalSector;
        if (sector != loaded_) {
            loaded_ = sector;
            const std::int64_t length = std::min<std::int64_t>(2 * kJournalSector, fatBytes_ - sector * kJournalSector);
            std::fill(sectors_.begin(), sectors_.end(), std::uint8_t{0});
            image_.readAt(fatStart_ + sector * kJournalSector,
                          std::span(sectors_).first(static_cast<std::size_t>(length)));
        }
        return FatEntry(sectors_, type_, cluster, sector * kJournalSector);
    }

private:
    const ImageWriteLock& image_;
    std::string type_;
    std::int64_t fatStart_;
    std::int64_t fatBytes_;
    std::int64_t loaded_ = -1;
    std::array<std::uint8_t, 2 * kJournalSector> sectors_{};
};

bool AllZero(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

std::vector<JournalRange> VolumeBookkeeping(const ImageWriteLock& image, const FatVolume& volume)
{
    const FatBootSector& fat = volume.fat;
    const std::int64_t sector = fat.bytesPerSector;
    if (fat.fatType != "FAT32") {
        // Boot sector, reserved sectors, the FATs and the fixed root folder lie end to end.
        return {{volume.offset, fat.firstDataSector * sector}};
    }
    std::vector<JournalRange> ranges = {
        {volume.offset, (fat.reservedSectors + fat.fatCount * fat.fatSectors) * sector}};
    FatReader fatReader(image, volume);
    const std::int64_t dataStart = volume.offset + fat.firstDataSector * sector;
    std::int64_t cluster = fat.rootCluster;
    for (std::int64_t steps = 0;; ++steps) {
        if (cluster < 2 || cluster >= fat.clusterCount + 2 || steps > fat.clusterCount)
            throw DiskImageError(DamagedImageMessage(volume.imagePath, "the chain of clusters of the root folder of " +
                                                                           volume.where() + " is broken"));
        if (steps * fat.clusterBytes > kLongestFolder)
            throw DiskImageError(DamagedImageMessage(volume.imagePath, "the root folder of " + volume.where() +
                                                                           " is longer than a FAT folder can be"));
        ranges.push_back({dataStart + (cluster - 2) * fat.clusterBytes, fat.clusterBytes});
        const std::uint32_t next = fatReader.entry(cluster);
        if (next >= 0x0FFFFFF8u)
            break;
        cluster = next;
    }
    std::sort(ranges.begin() + 1, ranges.end(),
              [](const JournalRange& a, const JournalRange& b) { return a.offset < b.offset; });
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].offset == ranges[i - 1].offset)
            throw DiskImageError(DamagedImageMessage(volume.imagePath, "the chain of clusters of the root folder of " +
                                                                           volume.where() + " is broken"));
    return ranges;
}

ChangeShadow::ChangeShadow(const ImageWriteLock& image, const FatVolume& volume)
    : volume_(volume), bookkeeping_(VolumeBookkeeping(image, volume)), file_(image.size())
{
    // Copied through one small buffer, each byte touched once: a large
    // FAT32 volume's FATs are megabytes, and fresh memory costs more to
    // fault in than the copy itself.
    BookkeepingSum sum;
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(kPiece));
    for (const JournalRange& r : bookkeeping_) {
        for (std::int64_t at = r.offset; at < r.offset + r.length; at += kPiece) {
            const std::span<std::uint8_t> part =
                std::span(piece).first(static_cast<std::size_t>(std::min(kPiece, r.offset + r.length - at)));
            image.readAt(at, part);
            sum.add(part);
            file_.writeAt(at, part);
        }
    }
    sum_ = sum.value();
}

ShadowChanges ChangeShadow::changes(const ImageWriteLock& image) const
{
    ShadowChanges changes;
    BookkeepingSum all, rest;
    std::vector<std::uint8_t> wasPiece(static_cast<std::size_t>(kPiece)), nowPiece(static_cast<std::size_t>(kPiece));
    for (const JournalRange& r : bookkeeping_) {
        // A run of rewritten sectors stays inside one range of the bookkeeping.
        const std::size_t rangeFirst = changes.bookkeeping.size();
        for (std::int64_t at = r.offset; at < r.offset + r.length; at += kPiece) {
            const auto n = static_cast<std::size_t>(std::min(kPiece, r.offset + r.length - at));
            const std::span<std::uint8_t> was = std::span(wasPiece).first(n), now = std::span(nowPiece).first(n);
            image.readAt(at, was);
            file_.readAt(at, now);
            all.add(was);
            std::size_t same = 0;  // where the run of unchanged sectors not yet summed starts
            for (std::size_t s = 0; s < n; s += kJournalSector) {
                if (std::memcmp(was.data() + s, now.data() + s, kJournalSector) == 0)
                    continue;
                rest.add(was.subspan(same, s - same));
                same = s + kJournalSector;
                const std::int64_t offset = at + static_cast<std::int64_t>(s);
                std::vector<ShadowWrite>& writes = changes.bookkeeping;
                if (writes.size() == rangeFirst ||
                    writes.back().offset + static_cast<std::int64_t>(writes.back().before.size()) != offset)
                    writes.push_back({offset, {}, {}});
                writes.back().before.insert(writes.back().before.end(), was.begin() + static_cast<std::ptrdiff_t>(s),
                                            was.begin() + static_cast<std::ptrdiff_t>(s + kJournalSector));
                writes.back().after.insert(writes.back().after.end(), now.begin() + static_cast<std::ptrdiff_t>(s),
                                           now.begin() + static_cast<std::ptrdiff_t>(s + kJournalSector));
            }
            rest.add(was.subspan(same));
        }
    }
    changes.restSum = rest.value();
    changes.imageSum = all.value();
    changes.data = dataWrites(image);
    return changes;
}

std::vector<ShadowWrite> ChangeShadow::dataWrites(const ImageWriteLock& image) const
{
    const FatBootSector& fat = volume_.fat;
    const std::int64_t dataStart = volume_.offset + fat.firstDataSector * kJournalSector;
    const std::int64_t volumeEnd = volume_.offset + fat.totalSectors * kJournalSector;
    const std::int64_t clusterEnd = dataStart + fat.clusterCount * fat.clusterBytes;
    // The first FAT as it was: the image's, not yet written.
    FatReader fatReader(image, volume_);
    const auto refuse = [&](std::int64_t offset) {
        return DiskImageError("Cannot make the change in " + ShownName(volume_.imagePath) +
                              ": mtools wrote at offset " + std::to_string(offset) +
                              ", outside what the change may touch on " + volume_.where() + ". Nothing was written.");
    };
    // The next place from `at` where the kind of byte changes.
    const auto nextEdge = [&](std::int64_t at) {
        std::int64_t edge = std::numeric_limits<std::int64_t>::max();
        for (const JournalRange& r : bookkeeping_) {
            if (r.offset > at)
                edge = std::min(edge, r.offset);
            else if (at < r.offset + r.length)
                edge = std::min(edge, r.offset + r.length);
        }
        for (const std::int64_t e : {dataStart, clusterEnd, volumeEnd})
            if (e > at)
                edge = std::min(edge, e);
        if (at >= dataStart && at < clusterEnd)
            edge = std::min(edge, dataStart + ((at - dataStart) / fat.clusterBytes + 1) * fat.clusterBytes);
        return edge;
    };
    const auto inBookkeeping = [&](std::int64_t at) {
        return std::any_of(bookkeeping_.begin(), bookkeeping_.end(),
                           [&](const JournalRange& r) { return at >= r.offset && at < r.offset + r.length; });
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
                if (fatReader.entry(cluster) == 0) {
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
