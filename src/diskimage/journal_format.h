// SPDX-License-Identifier: GPL-3.0-or-later
// The install journal's bytes, written and read by pure functions, so the
// reader is checked (and fuzzed) without files or images. A journal names
// the image it belongs to (device, inode, the disk's size) and the FAT
// volume in it, the volume's bookkeeping (boot and reserved sectors, FATs,
// root folder), a sum of that bookkeeping outside the sectors the change
// rewrites, and for each of those sectors its bytes before the change and a
// sum of its bytes after it. Whatever a journal says is hostile until
// JournalProblem and the checks against the image have passed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace glimmerly {

constexpr std::int64_t kJournalSector = 512;

// A range of whole sectors the change rewrites.
struct JournalRestore {
    std::int64_t offset = 0;               // in the image, a multiple of 512
    std::vector<std::uint8_t> before;      // the sectors as they were; a multiple of 512 bytes
    std::vector<std::uint64_t> afterSums;  // SectorSum of each sector as the change leaves it
};

struct JournalRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

struct JournalContents {
    std::uint64_t device = 0;  // of the image the user named
    std::uint64_t inode = 0;
    std::int64_t diskSize = 0;              // of the disk's sectors (an emulator's image: the disk QEMU shows)
    std::int64_t volumeOffset = 0;          // the FAT volume's boot sector
    std::int64_t volumeBytes = 0;           // its total sectors, in bytes
    std::string what;                       // "install of LOGO.SYS"
    std::vector<JournalRange> bookkeeping;  // in order, apart, each inside the volume
    std::uint64_t restSum = 0;              // BookkeepingSum over the bookkeeping outside the restores
    std::vector<JournalRestore> restores;   // in order, apart, each inside one bookkeeping range
};

enum class JournalReading {
    Whole,      // every byte as written, and sound
    CutShort,   // no intact end: it was being written when the run ended, and the image is untouched
    OtherKind,  // not one of ours, or of another version
    Hostile,    // whole and summed, but it says what no journal of ours says (`problem`)
};

struct ParsedJournal {
    JournalReading reading = JournalReading::CutShort;
    JournalContents contents;  // only when Whole
    std::string problem;       // when Hostile: "a region lies at a negative offset"
};

// The fixed header's length: enough of a journal to find its volume.
constexpr std::size_t kJournalHeadBytes = 64;

std::vector<std::uint8_t> SerializeJournal(const JournalContents& contents);
ParsedJournal ParseJournal(std::span<const std::uint8_t> bytes);

// True when `head` begins with this version's mark, or with the first part
// of it (a journal cut short in its first bytes).
bool StartsLikeAJournal(std::span<const std::uint8_t> head);

// The volume offset a journal's head names, when `head` is one of ours of
// this version and long enough to say; else -1 (a negative one is -1 too).
std::int64_t JournalVolumeOffset(std::span<const std::uint8_t> head);

// The largest journal a volume whose bookkeeping (boot sector to the end of
// the root folder) takes `bookkeepingBytes` can have.
std::int64_t JournalSizeBound(std::int64_t bookkeepingBytes);

// What makes `contents` no journal of ours, on its own terms: "" when it
// could be one. Every offset within the disk and the volume, every restore
// inside the bookkeeping, sector sized, the text short and printable.
std::string JournalProblem(const JournalContents& contents);

// The sum of one sector, and of a run of bytes.
std::uint64_t SectorSum(std::span<const std::uint8_t> sector);

// A running sum over bytes given in pieces.
class BookkeepingSum {
public:
    BookkeepingSum();
    ~BookkeepingSum();
    BookkeepingSum(const BookkeepingSum&) = delete;
    BookkeepingSum& operator=(const BookkeepingSum&) = delete;
    void add(std::span<const std::uint8_t> bytes);
    std::uint64_t value() const;

private:
    void* state_;
};

}  // namespace glimmerly
