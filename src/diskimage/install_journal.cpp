// SPDX-License-Identifier: GPL-3.0-or-later
// The journal file: a header (mark, image size, what the change was), the
// regions (offset, length, bytes), then a 64-bit FNV-1a sum of all of that
// and an end mark. Numbers are little-endian.
#include "diskimage/install_journal.h"

#include <array>
#include <cstring>

#include "diskimage/disk_image_error.h"
#include "platform/durable_file.h"
#include "platform/text.h"
#include "platform/end_signals_held.h"
#include "platform/io_error.h"
#include "platform/paths.h"

namespace glimmerly {
namespace {

// Saves byte ranges of an image in a file beside it and writes them back when a change fails or
// was cut short. VolumeBookkeeping reads the ranges, the InstallJournal constructor serializes
// them to disk, and the caller may change the image only after that. Either commit or rollBack
// then removes the file. If neither finishes, PlayBackLeftJournal finds the file later, and Parse
// decides whether it is whole. Wherever the journal is removed after image writes, the image is
// flushed first.
constexpr char kMark[] = "GLIMMERLY JOURNAL 1\n";
constexpr char kEndMark[] = "COMMIT.\n";
constexpr std::size_t kMarkSize = sizeof kMark - 1;
constexpr std::size_t kEndMarkSize = sizeof kEndMark - 1;
constexpr const char* kSuffix = ".glimmerly-journal";
constexpr std::size_t kNameMax = 255;

// Serves both as the sum over the journal and as the hash in a shortened file name. The
// multiplication is meant to wrap at 64 bits, which unsigned arithmetic guarantees.
std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// Writes the low byte first whatever the machine's own order is: 513 becomes 01 02 and six zero
// bytes.
void Put64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Walks the part of the journal between the mark and the sum. at_ starts behind the mark, so end
// must not be less than kMarkSize; the length check in Parse sees to that. A read that fails
// leaves the position where it was.
class Reader {
public:
    Reader(const std::vector<std::uint8_t>& bytes, std::size_t end) : bytes_(bytes), end_(end) {}
    bool u64(std::uint64_t& v)
    {
        if (end_ - at_ < 8)
            return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(bytes_[at_ + static_cast<std::size_t>(i)]) << (8 * i);
        at_ += 8;
        return true;
    }
    bool take(std::uint64_t n, std::size_t& from)
    {
        // Compares with what is left instead of adding n to at_, so a huge length from the file
        // cannot wrap around and pass.
        if (end_ - at_ < n)
            return false;
        from = at_;
        at_ += static_cast<std::size_t>(n);
        return true;
    }
    bool done() const { return at_ == end_; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t end_;
    std::size_t at_ = kMarkSize;
};

struct ParsedJournal {
    std::uint64_t imageSize = 0;
    std::string what;
    std::vector<JournalRegion> regions;
};

// Nothing when the journal is not whole: cut short, or not ours.
std::optional<ParsedJournal> Parse(const std::vector<std::uint8_t>& bytes)
{
    // The shortest file let through is 20 + 8 + 8 = 36 bytes, which keeps sumAt from falling below
    // the end of the mark.
    if (bytes.size() < kMarkSize + 8 + kEndMarkSize || std::memcmp(bytes.data(), kMark, kMarkSize) != 0)
        return std::nullopt;
    const std::size_t sumAt = bytes.size() - kEndMarkSize - 8;
    if (std::memcmp(bytes.data() + sumAt + 8, kEndMark, kEndMarkSize) != 0)
        return std::nullopt;
    std::uint64_t sum = 0;
    for (int i = 0; i < 8; ++i)
        sum |= static_cast<std::uint64_t>(bytes[sumAt + static_cast<std::size_t>(i)]) << (8 * i);
    // The sum covers everything before itself, the mark included, just as Serialize computes it.
    if (sum != Fnv1a(bytes.data(), sumAt))
        return std::nullopt;
    Reader r(bytes, sumAt);
    ParsedJournal parsed;
    std::uint64_t whatSize = 0, count = 0;
    std::size_t from = 0;
    if (!r.u64(parsed.imageSize) || !r.u64(whatSize) || !r.take(whatSize, from))
        return std::nullopt;
    parsed.what.assign(reinterpret_cast<const char*>(bytes.data() + from), static_cast<std::size_t>(whatSize));
    if (!r.u64(count))
        return std::nullopt;
    // Nothing is reserved from count: a count too large fails at the first read past the end.
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t offset = 0, length = 0;
        if (!r.u64(offset) || !r.u64(length) || !r.take(length, from))
            return std::nullopt;
        JournalRegion region;
        region.offset = static_cast<std::int64_t>(offset);
        region.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                            bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
        parsed.regions.push_back(std::move(region));
    }
    // Bytes left over after the last region mean that the counts and the contents disagree.
    if (!r.done())
        return std::nullopt;
    return parsed;
}

std::vector<std::uint8_t> Serialize(std::int64_t imageSize, const std::string& what,
                                    const std::vector<JournalRegion>& regions)
{
    std::vector<std::uint8_t> out(kMark, kMark + kMarkSize);
    Put64(out, static_cast<std::uint64_t>(imageSize));
    Put64(out, what.size());
    out.insert(out.end(), what.begin(), what.end());
    Put64(out, regions.size());
    for (const JournalRegion& r : regions) {
        Put64(out, static_cast<std::uint64_t>(r.offset));
        Put64(out, r.bytes.size());
        out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    }
    // The sum is computed before Put64 appends it, so it does not cover itself.
    Put64(out, Fnv1a(out.data(), out.size()));
    out.insert(out.end(), kEndMark, kEndMark + kEndMarkSize);
    return out;
}

// The regions hold whole contents, not differences, so writing them a second time gives the same
// result. A put-back that was itself interrupted can therefore be repeated from the journal.
void PutBack(ImageWriteLock& image, const std::vector<JournalRegion>& regions)
{
    for (const JournalRegion& r : regions)
        image.writeAt(r.offset, r.bytes);
    image.sync();
}

// Has 16 digits whatever the value, zeros in front, so the length of a shortened name does not
// depend on the hash.
std::string Hex64(std::uint64_t v)
{
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4)
        s[static_cast<std::size_t>(i)] = digits[v & 15];
    return s;
}

// The top four bits of a FAT32 entry are reserved and masked off: F8 FF FF FF reads as 0x0FFFFFF8,
// an end of chain. The index is not checked, so the caller must keep cluster within the FAT.
std::uint32_t FatEntry(const std::vector<std::uint8_t>& fat, std::int64_t cluster)
{
    const auto at = static_cast<std::size_t>(cluster) * 4;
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

}  // namespace

std::string JournalPathFor(const std::string& imagePath)
{
    const std::string folder = FolderOf(imagePath);
    std::string base = BaseNameOf(imagePath);
    const std::size_t suffix = std::strlen(kSuffix);
    if (base.size() + suffix > kNameMax) {
        const std::string hash = Hex64(Fnv1a(reinterpret_cast<const std::uint8_t*>(base.data()), base.size()));
        // With the 18-byte suffix, a base over 237 bytes is cut to 220, then "~" and 16 hash
        // digits follow: 220 + 1 + 16 + 18 = 255. The hash keeps apart long names that share their
        // first 220 bytes.
        base = base.substr(0, kNameMax - suffix - hash.size() - 1) + "~" + hash;
    }
    const std::string name = base + kSuffix;
    if (imagePath.find('/') == std::string::npos)
        return name;
    return (folder == "/" ? "/" : folder + "/") + name;
}

std::vector<JournalRegion> VolumeBookkeeping(const ImageWriteLock& image, const FatVolume& volume)
{
    const FatBootSector& fat = volume.fat;
    const std::int64_t sector = fat.bytesPerSector;
    std::vector<JournalRegion> regions;
    // On a floppy with 1 reserved sector, two FATs of 9 and 14 root sectors, the data starts at
    // sector 33, so this one region is 16,896 bytes.
    if (fat.fatType != "FAT32") {
        // Boot sector, reserved sectors, the FATs and the fixed root folder lie end to end.
        regions.push_back(ReadRegion(image, volume.offset, fat.firstDataSector * sector));
        return regions;
    }
    regions.push_back(ReadRegion(image, volume.offset, (fat.reservedSectors + fat.fatCount * fat.fatSectors) * sector));
    const std::vector<std::uint8_t>& all = regions.front().bytes;
    // A copy, because the push_back below may move the regions and leave the reference to the
    // first one dangling.
    const std::vector<std::uint8_t> firstFat(all.begin() + static_cast<std::ptrdiff_t>(fat.reservedSectors * sector),
                                             all.begin() + static_cast<std::ptrdiff_t>(
                                                               (fat.reservedSectors + fat.fatSectors) * sector));
    const std::int64_t dataStart = volume.offset + fat.firstDataSector * sector;
    std::int64_t cluster = fat.rootCluster;
    for (std::int64_t steps = 0;; ++steps) {
        // Valid cluster numbers run from 2 to clusterCount + 1. The step count ends a chain that
        // loops back on itself, which would otherwise be read forever.
        if (cluster < 2 || cluster >= fat.clusterCount + 2 || steps > fat.clusterCount)
            throw DiskImageError(DamagedImageMessage(
                volume.imagePath, "the chain of clusters of the root folder of " + volume.where() + " is broken"));
        // Numbering starts at 2: with clusters of 4,096 bytes, cluster 5 lies 12,288 bytes after
        // dataStart.
        regions.push_back(ReadRegion(image, dataStart + (cluster - 2) * fat.clusterBytes, fat.clusterBytes));
        const std::uint32_t next = FatEntry(firstFat, cluster);
        // Values from here up end the chain. A link of 0, a free cluster, is not an end and fails
        // the range check on the next round.
        if (next >= 0x0FFFFFF8u)
            break;
        cluster = next;
    }
    return regions;
}

// Serializes regions_, since the parameter has been moved from by then. The image size goes in as
// well, for PlayBackLeftJournal to compare. Once this returns, the image may be written.
InstallJournal::InstallJournal(ImageWriteLock& image, const std::string& what, std::vector<JournalRegion> regions)
    : image_(image), path_(JournalPathFor(image.path())), regions_(std::move(regions))
{
    const std::vector<std::uint8_t> bytes = Serialize(image.size(), what, regions_);
    try {
        WriteNewFileDurably(path_, bytes);
    } catch (const IoError& e) {
        throw DiskImageError("Cannot keep the journal " + ShownName(path_) + " beside " + ShownName(image.path()) + " (" + e.what() +
                             "), which makes the change safe to interrupt; nothing was written. "
                             "The image's folder must be writable.");
    }
}

// The order matters: with the journal gone before the flush, a power cut could leave half a change
// and nothing to undo it. If the flush throws, the journal is still there for rollBack.
void InstallJournal::commit()
{
    image_.sync();
    RemoveFileDurably(path_);
}

// Works from the regions in memory, not from the file. If a write or the flush throws, the file
// stays for the next run.
void InstallJournal::rollBack()
{
    PutBack(image_, regions_);
    RemoveFileDurably(path_);
}

std::string PlayBackLeftJournal(ImageWriteLock& image)
{
    const std::string path = JournalPathFor(image.path());
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = ReadFileIfPresent(path);
    } catch (const IoError& e) {
        throw DiskImageError("Cannot read the journal " + ShownName(path) + " left beside " + ShownName(image.path()) + " (" + e.what() +
                             "); nothing was written.");
    }
    if (!bytes)
        return "";
    // From here on a termination signal must not cut in between putting the regions back and
    // removing the journal.
    const EndSignalsHeld held;
    const auto parsed = Parse(*bytes);
    if (!parsed) {
        // Cut short while it was written: the image was not touched yet.
        RemoveFileDurably(path);
        return "";
    }
    // The offsets were taken from an image of the recorded size and could hit the wrong bytes in
    // another one. The journal is kept, so the user can decide.
    if (parsed->imageSize != static_cast<std::uint64_t>(image.size()))
        throw DiskImageError("The journal " + ShownName(path) + " beside " + ShownName(image.path()) +
                             " belongs to an image of another size, so it cannot be put back; nothing was written. "
                             "Remove it if that image is gone.");
    PutBack(image, parsed->regions);
    RemoveFileDurably(path);
    return "An interrupted " + parsed->what + " on " + ShownName(image.path()) +
           " was undone: the image is as it was before it.";
}

}  // namespace glimmerly
