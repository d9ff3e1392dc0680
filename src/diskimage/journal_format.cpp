// SPDX-License-Identifier: GPL-3.0-or-later
// The journal file, little-endian throughout:
//   "GLIMMERLY JOURNAL 2\n", device, inode, disk size, volume offset, volume
//   bytes, what (length, text), bookkeeping ranges (count, then offset and
//   length each), the rest's sum, restores (count, then offset, length, the
//   bytes before, a sum per sector after each), an XXH3 sum of all of that,
//   and "COMMIT.\n".
// Every count and length is checked against the bytes left before anything
// is taken, so no field can make the reader allocate more than it was given.
#include "diskimage/journal_format.h"

#include <algorithm>
#include <cstring>
#include <limits>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace glimmerly {
namespace {

// SerializeJournal turns JournalContents into bytes and ParseJournal turns them back, sorting what
// it is given by how far it gets. A wrong beginning makes it another kind of file, and a missing
// end mark or wrong sum makes it cut short. Only when those hold are the fields read, and then
// JournalProblem checks that they agree with each other; a failure in either step gives Hostile
// with the reason. StartsLikeAJournal and JournalVolumeOffset need just the head of the file, and
// BookkeepingSum builds its sum piece by piece.
constexpr char kMark[] = "GLIMMERLY JOURNAL 2\n";
constexpr char kEndMark[] = "COMMIT.\n";
// One less than sizeof leaves out the terminating zero, which is not written: 20 bytes for this
// mark and 8 for the end mark.
constexpr std::size_t kMarkSize = sizeof kMark - 1;
constexpr std::size_t kEndMarkSize = sizeof kEndMark - 1;
// SerializeJournal does not check this limit, so a longer description would be written and then
// refused when the journal is read.
constexpr std::size_t kWhatMax = 64;
constexpr std::uint64_t kInt64Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

void Put64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Checks no bounds: the caller makes sure that eight bytes follow `at`. Each byte is widened
// before the shift, since shifting an int by 32 or more is undefined.
std::uint64_t Get64(std::span<const std::uint8_t> bytes, std::size_t at)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

// Reads fields off the summed body; any read past its end fails, and so
// does a number too large for a signed offset.
class Reader {
public:
    // `at` must not lie past the end of the body, or left() would wrap around. The methods keep
    // this true by moving at_ only after comparing with left().
    Reader(std::span<const std::uint8_t> body, std::size_t at) : body_(body), at_(at) {}
    bool u64(std::uint64_t& v)
    {
        if (left() < 8)
            return false;
        v = Get64(body_, at_);
        at_ += 8;
        return true;
    }
    // A length, offset or size: what a signed 64-bit number holds.
    bool number(std::int64_t& v, bool& negative)
    {
        // `negative` is set only when the field was there but too large, which lets the caller
        // tell a bad number from a body that ended early.
        std::uint64_t u = 0;
        if (!u64(u))
            return false;
        if (u > kInt64Max) {
            negative = true;
            return false;
        }
        v = static_cast<std::int64_t>(u);
        return true;
    }
    bool take(std::size_t n, std::span<const std::uint8_t>& out)
    {
        if (left() < n)
            return false;
        // A view into the caller's bytes, not a copy; ParseJournal copies out of it what it keeps.
        out = body_.subspan(at_, n);
        at_ += n;
        return true;
    }
    std::size_t left() const { return body_.size() - at_; }

private:
    std::span<const std::uint8_t> body_;
    std::size_t at_;
};

// Starts from a fresh ParsedJournal, so fields read before the problem was found are not handed
// on.
ParsedJournal Hostile(std::string problem)
{
    ParsedJournal parsed;
    parsed.reading = JournalReading::Hostile;
    parsed.problem = std::move(problem);
    return parsed;
}

bool Aligned(std::int64_t v) { return v % kJournalSector == 0; }

std::string Number(std::int64_t v) { return std::to_string(v); }

}  // namespace

std::uint64_t SectorSum(std::span<const std::uint8_t> sector) { return XXH3_64bits(sector.data(), sector.size()); }

BookkeepingSum::BookkeepingSum() : state_(XXH3_createState()) { XXH3_64bits_reset(static_cast<XXH3_state_t*>(state_)); }

BookkeepingSum::~BookkeepingSum() { XXH3_freeState(static_cast<XXH3_state_t*>(state_)); }

// Adding bytes in pieces gives the same sum as adding them at once, but their order counts, so two
// sums compare only when the ranges were added in the same order.
void BookkeepingSum::add(std::span<const std::uint8_t> bytes)
{
    XXH3_64bits_update(static_cast<XXH3_state_t*>(state_), bytes.data(), bytes.size());
}

// Taking the value leaves the state as it is, so more bytes may be added afterwards.
std::uint64_t BookkeepingSum::value() const { return XXH3_64bits_digest(static_cast<const XXH3_state_t*>(state_)); }

// Writes what it is given without checking it; contents that JournalProblem objects to would be
// refused by ParseJournal later.
std::vector<std::uint8_t> SerializeJournal(const JournalContents& c)
{
    std::vector<std::uint8_t> out(kMark, kMark + kMarkSize);
    Put64(out, c.device);
    Put64(out, c.inode);
    Put64(out, static_cast<std::uint64_t>(c.diskSize));
    Put64(out, static_cast<std::uint64_t>(c.volumeOffset));
    Put64(out, static_cast<std::uint64_t>(c.volumeBytes));
    Put64(out, c.what.size());
    out.insert(out.end(), c.what.begin(), c.what.end());
    Put64(out, c.bookkeeping.size());
    for (const JournalRange& r : c.bookkeeping) {
        Put64(out, static_cast<std::uint64_t>(r.offset));
        Put64(out, static_cast<std::uint64_t>(r.length));
    }
    Put64(out, c.restSum);
    Put64(out, c.restores.size());
    for (const JournalRestore& r : c.restores) {
        Put64(out, static_cast<std::uint64_t>(r.offset));
        Put64(out, r.before.size());
        out.insert(out.end(), r.before.begin(), r.before.end());
        // No count is written for these sums. The reader expects one for each kJournalSector bytes
        // of `before`, so any other number would shift every field after them.
        for (const std::uint64_t sum : r.afterSums)
            Put64(out, sum);
    }
    // The sum is worked out before Put64 appends it, so it covers everything from the first mark
    // up to itself and not the end mark.
    Put64(out, XXH3_64bits(out.data(), out.size()));
    out.insert(out.end(), kEndMark, kEndMark + kEndMarkSize);
    return out;
}

// A head shorter than the mark passes if it matches as far as it goes, and so does an empty one.
// ParseJournal therefore calls an empty file cut short and not another kind.
bool StartsLikeAJournal(std::span<const std::uint8_t> head)
{
    const std::size_t n = std::min(head.size(), kMarkSize);
    return n == 0 || std::memcmp(head.data(), kMark, n) == 0;
}

std::int64_t JournalVolumeOffset(std::span<const std::uint8_t> head)
{
    // The 40 bytes are the five numbers after the mark, and the volume offset is the fourth, 24
    // bytes in. With the 20-byte mark the head needs 60 bytes and the offset starts at byte 44. No
    // sum is checked here.
    if (head.size() < kMarkSize + 40 || std::memcmp(head.data(), kMark, kMarkSize) != 0)
        return -1;
    const std::uint64_t offset = Get64(head, kMarkSize + 24);
    return offset > kInt64Max ? -1 : static_cast<std::int64_t>(offset);
}

// For 1 MiB of bookkeeping this gives 262,144 + 2,097,152 = 2,359,296 bytes.
std::int64_t JournalSizeBound(std::int64_t bookkeepingBytes)
{
    // The restores hold at most the bookkeeping's bytes, a sum per sector
    // and a header per range; the ranges of FAT32's root folder a header
    // each. Twice the bookkeeping and a fixed part cover all of it.
    return 256 * 1024 + 2 * bookkeepingBytes;
}

ParsedJournal ParseJournal(std::span<const std::uint8_t> bytes)
{
    ParsedJournal parsed;
    if (!StartsLikeAJournal(bytes)) {
        parsed.reading = JournalReading::OtherKind;
        return parsed;
    }
    parsed.reading = JournalReading::CutShort;
    // The least is 20 + 8 + 8 = 36 bytes; with fewer, the unsigned subtraction below could wrap
    // around.
    if (bytes.size() < kMarkSize + 8 + kEndMarkSize)
        return parsed;
    const std::size_t sumAt = bytes.size() - kEndMarkSize - 8;
    if (std::memcmp(bytes.data() + sumAt + 8, kEndMark, kEndMarkSize) != 0 ||
        Get64(bytes, sumAt) != XXH3_64bits(bytes.data(), sumAt))
        return parsed;

    // The reader ends where the sum begins, so no field can run into the sum or the end mark.
    Reader r(bytes.first(sumAt), kMarkSize);
    JournalContents& c = parsed.contents;
    bool negative = false;
    const auto fail = [&](const char* what) {
        return Hostile(negative ? std::string("it gives a negative number as ") + what
                                : std::string("it ends inside ") + what);
    };
    if (!r.u64(c.device) || !r.u64(c.inode))
        return fail("the image's identity");
    if (!r.number(c.diskSize, negative) || !r.number(c.volumeOffset, negative) || !r.number(c.volumeBytes, negative))
        return fail("the sizes of the disk and its volume");
    std::int64_t whatSize = 0;
    std::span<const std::uint8_t> text;
    if (!r.number(whatSize, negative) || whatSize > static_cast<std::int64_t>(kWhatMax) ||
        !r.take(static_cast<std::size_t>(whatSize), text)) {
        // If the number could not be read, whatSize is still 0, so this message is kept for a
        // length that was read and is too large.
        if (whatSize > static_cast<std::int64_t>(kWhatMax))
            return Hostile("its description of the change is longer than any of ours");
        return fail("its description of the change");
    }
    c.what.assign(text.begin(), text.end());
    std::int64_t count = 0;
    // A range takes 16 bytes, so 100 bytes left allow at most 6. Dividing what is left avoids the
    // overflow that multiplying a huge count could cause.
    if (!r.number(count, negative) || static_cast<std::uint64_t>(count) > r.left() / 16)
        return fail("its list of the volume's bookkeeping");
    for (std::int64_t i = 0; i < count; ++i) {
        JournalRange range;
        if (!r.number(range.offset, negative) || !r.number(range.length, negative))
            return fail("a region's offset or length");
        c.bookkeeping.push_back(range);
    }
    if (!r.u64(c.restSum))
        return fail("the sum of the bookkeeping");
    // Here 16 bytes is only the offset and length of a region; its contents and sums are measured
    // one region at a time below.
    if (!r.number(count, negative) || static_cast<std::uint64_t>(count) > r.left() / 16)
        return fail("its list of regions to put back");
    for (std::int64_t i = 0; i < count; ++i) {
        JournalRestore restore;
        std::int64_t length = 0;
        if (!r.number(restore.offset, negative) || !r.number(length, negative))
            return fail("a region's offset or length");
        if (length <= 0 || !Aligned(length))
            return Hostile("it holds a region of " + Number(length) + " bytes, which is no whole number of sectors");
        std::span<const std::uint8_t> before;
        const auto sectors = static_cast<std::uint64_t>(length / kJournalSector);
        // The length is compared in 64 bits before it is narrowed for take. The room for the sums
        // is checked last because left() must no longer include the region's bytes.
        if (static_cast<std::uint64_t>(length) > r.left() || !r.take(static_cast<std::size_t>(length), before) ||
            sectors > r.left() / 8)
            return fail("a region's bytes");
        restore.before.assign(before.begin(), before.end());
        for (std::uint64_t s = 0; s < sectors; ++s) {
            std::uint64_t sum = 0;
            // The result can be ignored, as the check above found room for all of the region's
            // sums.
            r.u64(sum);
            restore.afterSums.push_back(sum);
        }
        c.restores.push_back(std::move(restore));
    }
    if (r.left() != 0)
        return Hostile("it holds " + std::to_string(r.left()) + " bytes beyond its last region");
    if (std::string problem = JournalProblem(c); !problem.empty())
        return Hostile(std::move(problem));
    parsed.reading = JournalReading::Whole;
    return parsed;
}

// Returns "" when the contents agree, else the first problem found. The order matters, since later
// checks do arithmetic on values that earlier ones have bounded.
std::string JournalProblem(const JournalContents& c)
{
    if (c.what.empty() || c.what.size() > kWhatMax)
        return "its description of the change is empty or too long";
    // The cast is needed where char is signed, as bytes from 0x80 up would compare as negative. A
    // line break is refused too.
    for (const char ch : c.what)
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E)
            return "its description of the change holds characters no journal of ours writes";
    if (c.diskSize <= 0)
        return "it names a disk of no size";
    // Subtracting the offset avoids a sum that could overflow: on a disk of 1,048,576 bytes with
    // the volume at 524,288, the room is 524,288, so 600,000 bytes are refused.
    if (c.volumeBytes <= 0 || !Aligned(c.volumeOffset) || c.volumeOffset >= c.diskSize ||
        c.volumeBytes > c.diskSize - c.volumeOffset)
        return "it names a volume of " + Number(c.volumeBytes) + " bytes at offset " + Number(c.volumeOffset) +
               ", which does not lie inside the disk's " + Number(c.diskSize) + " bytes";
    const std::int64_t volumeEnd = c.volumeOffset + c.volumeBytes;
    const auto inside = [&](std::int64_t offset, std::int64_t length) {
        return length > 0 && offset >= c.volumeOffset && offset < volumeEnd && length <= volumeEnd - offset;
    };
    if (c.bookkeeping.empty())
        return "it names none of the volume's bookkeeping";
    std::int64_t end = 0;
    for (const JournalRange& r : c.bookkeeping) {
        if (!inside(r.offset, r.length) || !Aligned(r.offset) || !Aligned(r.length))
            return "it names bookkeeping at offset " + Number(r.offset) + ", outside the volume at offset " +
                   Number(c.volumeOffset) + " of " + Number(c.volumeBytes) + " bytes";
        // Ranges may touch: after 1,024 bytes at offset 4,096 the end is 5,120, so the next may
        // begin at 5,120 but not at 4,608.
        if (r.offset < end)
            return "its bookkeeping ranges overlap or are out of order";
        end = r.offset + r.length;
    }
    if (c.bookkeeping.front().offset != c.volumeOffset)
        return "its bookkeeping does not begin at the volume's boot sector";
    end = 0;
    // Both lists are in rising order, so this index only moves forward and one pass over the
    // ranges serves all the regions.
    std::size_t range = 0;
    for (const JournalRestore& r : c.restores) {
        const auto length = static_cast<std::int64_t>(r.before.size());
        if (!inside(r.offset, length) || !Aligned(r.offset))
            return "it holds a region at offset " + Number(r.offset) + " of " + Number(length) +
                   " bytes, outside the volume at offset " + Number(c.volumeOffset) + " of " + Number(c.volumeBytes) +
                   " bytes";
        if (r.offset < end)
            return "its regions overlap or are out of order";
        while (range < c.bookkeeping.size() && c.bookkeeping[range].offset + c.bookkeeping[range].length <= r.offset)
            ++range;
        // A region has to fit in a single range; one that runs across two touching ranges is
        // refused.
        if (range == c.bookkeeping.size() || r.offset < c.bookkeeping[range].offset ||
            r.offset + length > c.bookkeeping[range].offset + c.bookkeeping[range].length)
            return "it holds a region at offset " + Number(r.offset) + " outside the volume's bookkeeping";
        if (r.afterSums.size() != r.before.size() / kJournalSector)
            return "a region's sums do not match its sectors";
        end = r.offset + length;
    }
    return "";
}

}  // namespace glimmerly
