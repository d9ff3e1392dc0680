// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a journal from a prepared change, and finding, checking and
// playing back the one an interrupted change left. The bytes themselves are
// journal_format's; here a journal is first judged as a file (a regular
// file of ours that no one else may write, no longer than its volume's
// bookkeeping allows, read whole only then, through the descriptor those
// checks were made on), then against the image.
#include "diskimage/install_journal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "diskimage/disk_image_error.h"
#include "diskimage/journal_format.h"
#include "platform/durable_file.h"
#include "platform/end_signals_held.h"
#include "platform/file_status.h"
#include "platform/io_error.h"
#include "platform/paths.h"
#include "platform/private_folder.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

// The ending of journals kept beside the image under the old name. The new ones in the private
// folder end in ".journal" and are named from the image's identity instead.
constexpr const char* kSuffix = ".glimmerly-journal";
constexpr std::size_t kNameMax = 255;
// 65536 entries of 32 bytes, 2,097,152 bytes in all.
constexpr std::int64_t kLongestFolder = 65536 * 32;  // FAT32's root folder, at most

// 64-bit FNV-1a. The cast keeps bytes from 0x80 up from being sign-extended, and the
// multiplication wraps modulo 2^64 as unsigned arithmetic does. The result becomes part of file
// names on disk, so a changed hash would no longer find old journals with shortened names or the
// marks already left.
std::uint64_t Fnv1a(const std::string& s)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

// Fills the digits from the right and keeps leading zeros, so 255 gives "00000000000000ff". The
// fixed 16 digits keep names built from two numbers unambiguous.
std::string Hex64(std::uint64_t v)
{
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4)
        s[static_cast<std::size_t>(i)] = digits[v & 15];
    return s;
}

// Four digits from the low twelve bits, so the file type bits above them are dropped: 0644 gives
// "0644".
std::string Octal(unsigned mode)
{
    std::string s;
    for (int shift = 9; shift >= 0; shift -= 3)
        s += static_cast<char>('0' + ((mode >> shift) & 7));
    return s;
}

// Turns a failure to get the folder into a DiskImageError that says nothing was written. That
// holds because the callers ask for the folder before their first write to the image; keep that
// order.
std::string JournalFolder()
{
    try {
        return PrivateStateFolder("journals");
    } catch (const IoError& e) {
        throw DiskImageError("Cannot keep the journal of the change in " +
                             ShownName(StateHome() + "/glimmerly/journals") + " (" + ShownName(e.path()) + ": " +
                             ShownName(e.what()) +
                             "), which makes the change safe to interrupt; nothing was written. "
                             "That folder must be the user's own, reached by no one else.");
    }
}

// How a journal file turned out, judged as a file and against the image.
struct Judged {
    // None: no file there. CutShort: it ends before its contents do. Refused: present but not to
    // be played back. Whole: it passed the checks of Judge, though Unfitting has still to compare
    // it with the image's sectors.
    enum class Kind { None, CutShort, Refused, Whole } kind = Kind::None;
    std::string problem;  // when Refused
    // Filled when Whole; otherwise left empty.
    JournalContents contents;
    // Left at its defaults when there is no file or it could not be opened.
    FileIdentity file;
};

Judged Refused(std::string problem, const FileIdentity& file = {})
{
    Judged j;
    j.kind = Judged::Kind::Refused;
    j.problem = std::move(problem);
    j.file = file;
    return j;
}

Judged CutShort(const FileIdentity& file)
{
    Judged j;
    j.kind = Judged::Kind::CutShort;
    j.file = file;
    return j;
}

// The bookkeeping bytes of the FAT volume whose boot sector is at `offset`;
// nothing when there is no sound one there.
std::optional<std::int64_t> BookkeepingBytesAt(const ImageWriteLock& image, std::int64_t offset)
{
    // Subtracting from the size, rather than adding to the offset, cannot overflow on a huge
    // offset taken from a journal. An image shorter than 512 bytes makes the limit negative, so no
    // offset passes.
    if (offset < 0 || offset % kJournalSector != 0 || offset > image.size() - 512)
        return std::nullopt;
    std::array<std::uint8_t, 512> sector{};
    image.readAt(offset, sector);
    auto fat = ReadFatBootSector(sector);
    if (!fat || !FatGeometryProblem(*fat, image.size() - offset).empty())
        return std::nullopt;
    // What lies before the first data sector counts as bookkeeping. A FAT32 root folder lies among
    // the data clusters instead, so its greatest length is added, plus one cluster for rounding
    // up: with 4096-byte clusters, 2,097,152 + 4,096 = 2,101,248 bytes more. This is an upper
    // limit, not the folder's real length.
    std::int64_t bytes = fat->firstDataSector * kJournalSector;
    if (fat->fatType == "FAT32")
        bytes += kLongestFolder + fat->clusterBytes;
    return bytes;
}

// The volume's length according to the boot sector now in the image, 0 when that cannot be read as
// FAT. It does not check the offset itself, so call it with one BookkeepingBytesAt has accepted.
std::int64_t VolumeBytesAt(const ImageWriteLock& image, std::int64_t offset)
{
    std::array<std::uint8_t, 512> sector{};
    image.readAt(offset, sector);
    const auto fat = ReadFatBootSector(sector);
    return fat ? fat->totalSectors * kJournalSector : 0;
}

// Reads and judges the journal at `path`, for the image `identity` whose
// disk `image` holds. Reads no more of it than its volume allows, and all
// of it through the one descriptor its owner and permissions were judged on.
Judged Judge(const ImageWriteLock& image, const std::string& path, const FileIdentity& identity)
{
    // The checks run from cheap to costly: the file's type, owner and permissions, then its head,
    // then its size, then its whole contents. Each needs the ones before it, so keep the order
    // when adding one.
    std::optional<ExaminedFile> opened;
    std::vector<std::uint8_t> bytes;
    try {
        opened = ExamineFile(path);
    } catch (const IoError& e) {
        return Refused(std::string("it cannot be read (") + e.what() + ")");
    }
    if (!opened)
        return {};
    // A reference into `opened`, which therefore has to outlive its uses below.
    const FileIdentity& file = opened->identity();
    if (!file.regular)
        return Refused("it is not a regular file", file);
    if (file.owner != CurrentUserId())
        return Refused("it belongs to another user (user id " + std::to_string(file.owner) + ")", file);
    // 022 is the write bit of the group and of others: 0664 & 022 is 020 and is refused, 0644 &
    // 022 is 0 and passes.
    if ((file.mode & 022) != 0)
        return Refused("users other than its owner may write it (its permissions are " + Octal(file.mode) + ")", file);
    try {
        bytes = opened->readAt(0, static_cast<std::int64_t>(kJournalHeadBytes));
    } catch (const IoError& e) {
        return Refused(std::string("it cannot be read (") + e.what() + ")", file);
    }
    if (!StartsLikeAJournal(bytes))
        return Refused("it is no journal of this version of Glimmerly", file);
    // A file no longer than the head has been read completely, so it can be called cut short at
    // once, before a volume offset is taken from a head that may be incomplete. A longer file is
    // parsed further down, after its size is checked.
    if (file.size <= static_cast<std::int64_t>(kJournalHeadBytes) &&
        ParseJournal(bytes).reading == JournalReading::CutShort)
        return CutShort(file);
    // The offset comes from the journal, but the size limit is worked out from the image's boot
    // sector there. A journal therefore cannot raise its own limit and make the read below take up
    // memory without bound.
    const std::int64_t volumeOffset = JournalVolumeOffset(bytes);
    const std::optional<std::int64_t> bookkeeping = BookkeepingBytesAt(image, volumeOffset);
    if (!bookkeeping)
        return Refused(volumeOffset < 0 ? std::string("it names a volume at a negative offset")
                                        : "it names a FAT volume at offset " + std::to_string(volumeOffset) +
                                              ", where the image holds none",
                       file);
    const std::int64_t bound = JournalSizeBound(*bookkeeping);
    if (file.size > bound)
        return Refused("it is " + std::to_string(file.size) +
                           " bytes long, more than any journal of that volume can be (" + std::to_string(bound) + ")",
                       file);
    try {
        // Asks for bytes up to the limit rather than up to the size seen at opening, so a file
        // that has grown meanwhile fails the size comparison too.
        const std::vector<std::uint8_t> rest =
            opened->readAt(static_cast<std::int64_t>(bytes.size()), bound - static_cast<std::int64_t>(bytes.size()));
        bytes.insert(bytes.end(), rest.begin(), rest.end());
    } catch (const IoError& e) {
        return Refused(std::string("it cannot be read (") + e.what() + ")", file);
    }
    // Shortened since it was opened: what is there is no longer what was judged.
    if (static_cast<std::int64_t>(bytes.size()) != file.size)
        return Refused("it changed while it was read", file);
    const ParsedJournal parsed = ParseJournal(bytes);
    switch (parsed.reading) {
    case JournalReading::CutShort:
        return CutShort(file);
    case JournalReading::OtherKind:
        return Refused("it is no journal of this version of Glimmerly", file);
    case JournalReading::Hostile:
        return Refused(parsed.problem, file);
    case JournalReading::Whole:
        break;
    }
    const JournalContents& c = parsed.contents;
    // A copy of the image has another inode or device, so a journal does not follow its image into
    // a copy, even one with the same bytes.
    if (c.device != identity.device || c.inode != identity.inode)
        return Refused("it belongs to another image (device " + std::to_string(c.device) + ", inode " +
                           std::to_string(c.inode) + ")",
                       file);
    if (c.diskSize != image.size())
        return Refused("it belongs to an image of another size (" + std::to_string(c.diskSize) + " bytes)", file);
    // The offset is compared first: when it equals the one already checked, VolumeBytesAt reads
    // inside the image; when it differs, `||` stops before that read.
    if (c.volumeOffset != volumeOffset || VolumeBytesAt(image, c.volumeOffset) != c.volumeBytes)
        return Refused("it names a volume of " + std::to_string(c.volumeBytes) + " bytes at offset " +
                           std::to_string(c.volumeOffset) + ", which the image does not hold",
                       file);
    Judged j;
    j.kind = Judged::Kind::Whole;
    j.contents = c;
    j.file = file;
    return j;
}

// "" when the image holds what the interrupted change left: every sector it
// rewrites as it was or as the change makes it, the rest of the bookkeeping
// as it was. Else what differs.
std::string Unfitting(const ImageWriteLock& image, const JournalContents& c)
{
    // An interruption can leave some sectors rewritten and others not, so each is judged alone. If
    // the first of two was written and the second was not, the first matches its sum in afterSums,
    // the second matches `before`, and both fit.
    std::vector<std::uint8_t> now;
    for (const JournalRestore& r : c.restores) {
        now.resize(r.before.size());
        image.readAt(r.offset, now);
        for (std::size_t s = 0; s < r.afterSums.size(); ++s) {
            // Counts on `before` holding a full sector for each entry of afterSums.
            const auto from = static_cast<std::ptrdiff_t>(s * kJournalSector);
            const std::span<const std::uint8_t> sector(now.data() + from, kJournalSector);
            const bool asBefore = std::equal(sector.begin(), sector.end(), r.before.begin() + from);
            if (!asBefore && SectorSum(sector) != r.afterSums[s])
                return "the sector at offset " + std::to_string(r.offset + from) +
                       " holds neither what was there before the change nor what the change wrote";
        }
    }
    // The rest, in pieces: the bookkeeping of a large FAT32 volume is megabytes.
    BookkeepingSum sum;
    // `next` moves forward and is not reset between ranges, so both the restores and the
    // bookkeeping ranges must be in ascending order of offset.
    std::size_t next = 0;
    constexpr std::int64_t kPiece = 1 << 20;
    for (const JournalRange& range : c.bookkeeping) {
        std::int64_t at = range.offset;
        const std::int64_t end = range.offset + range.length;
        while (at < end) {
            // Passes over restores that end at or before `at`, so that `next` is the first one
            // that can still overlap what is left.
            while (next < c.restores.size() &&
                   c.restores[next].offset + static_cast<std::int64_t>(c.restores[next].before.size()) <= at)
                ++next;
            std::int64_t stop = std::min(end, at + kPiece);
            if (next < c.restores.size()) {
                const JournalRestore& r = c.restores[next];
                // `at` lies inside a sector run that was compared above: jump to its end, or to
                // the end of the range if that comes first. With a range of 0 to 4096 and a
                // restore of 512 bytes at 1024, the sum takes 0 to 1024, jumps to 1536, and takes
                // 1536 to 4096.
                if (r.offset <= at) {
                    at = std::min(end, r.offset + static_cast<std::int64_t>(r.before.size()));
                    continue;
                }
                // Stop short of the next restore, whose bytes may be in either state and must stay
                // out of the sum.
                stop = std::min(stop, r.offset);
            }
            now.resize(static_cast<std::size_t>(stop - at));
            image.readAt(at, now);
            sum.add(now);
            at = stop;
        }
    }
    if (sum.value() != c.restSum)
        return "the volume's FATs or root folder changed elsewhere";
    return "";
}

// Writes the former sectors whether or not the change had reached them. If this is interrupted
// too, each sector is still as before or as after the change, so the kept journal fits and can be
// played back again.
void PutBack(ImageWriteLock& image, const JournalContents& c)
{
    for (const JournalRestore& r : c.restores)
        image.writeAt(r.offset, r.before);
    // The callers remove the journal next, so the restored sectors must be on disk by then.
    image.sync();
}

std::string UndoneNote(const JournalContents& c, const std::string& imagePath)
{
    return "An interrupted " + ShownName(c.what) + " on " + ShownName(imagePath) +
           " was undone: the image is as it was before it.";
}

std::string CheckAndRemove(const std::string& imagePath, const std::string& journal)
{
    return "Check " + ShownName(imagePath) +
           " with fsck.fat -n (an emulator's image through a raw copy made by qemu-img convert), "
           "then remove " +
           ShownName(journal) + " to go on.";
}

// The journal in the private folder: played back, removed when cut short,
// or refused (throws) and kept.
std::string PlayBackOurs(ImageWriteLock& image, const std::string& imagePath, const FileIdentity& identity,
                         const std::string& path)
{
    // Judging and comparing only read the image; the first write to it is in PutBack, so the
    // errors thrown before that can truthfully say nothing was written.
    const Judged judged = Judge(image, path, identity);
    switch (judged.kind) {
    case Judged::Kind::None:
        return "";
    case Judged::Kind::CutShort:
        // Cut short while it was written: the image was not touched yet.
        RemoveFileDurably(path);
        return "";
    case Judged::Kind::Refused:
        throw DiskImageError("The journal " + ShownName(path) + " of an interrupted change on " + ShownName(imagePath) +
                             " is refused: " + judged.problem + ". Nothing was written, and the journal is kept. " +
                             CheckAndRemove(imagePath, path));
    case Judged::Kind::Whole:
        break;
    }
    if (const std::string unfit = Unfitting(image, judged.contents); !unfit.empty())
        throw DiskImageError("The journal " + ShownName(path) + " of an interrupted " +
                             ShownName(judged.contents.what) + " on " + ShownName(imagePath) +
                             " no longer fits the image: " + unfit +
                             ", so something else has written into it since, and putting the journal back would undo "
                             "that too. Nothing was written, and the journal is kept. " +
                             CheckAndRemove(imagePath, path));
    PutBack(image, judged.contents);
    RemoveFileDurably(path);
    return UndoneNote(judged.contents, imagePath);
}

// A file at the old name beside the image: played back only when it passes
// every check, else left alone and mentioned once (a mark in the private
// folder remembers it was).
std::string LookAtOldJournal(ImageWriteLock& image, const std::string& imagePath, const FileIdentity& identity,
                             const std::string& folder)
{
    // Unlike PlayBackOurs, a journal that is refused or does not fit is no error here: the text is
    // returned and the caller carries on.
    const std::string path = OldJournalPathFor(imagePath);
    const Judged judged = Judge(image, path, identity);
    if (judged.kind == Judged::Kind::None)
        return "";
    // Set by Judge when refused; the other two kinds get their reason below.
    std::string problem = judged.problem;
    if (judged.kind == Judged::Kind::CutShort)
        problem = "it is not whole";
    if (judged.kind == Judged::Kind::Whole) {
        problem = Unfitting(image, judged.contents);
        if (problem.empty()) {
            PutBack(image, judged.contents);
            RemoveFileDurably(path);
            return UndoneNote(judged.contents, imagePath);
        }
    }
    // The mark names the path's hash and the file's device, inode and size, so another file later
    // put at the same path is mentioned again, unless all of these agree.
    const std::string mark = folder + "/seen-" + Hex64(Fnv1a(path)) + "-" + std::to_string(judged.file.device) + "-" +
                             std::to_string(judged.file.inode) + "-" + std::to_string(judged.file.size);
    if (FileExists(mark))
        return "";
    try {
        WriteNewFileDurably(mark, {}, 0600);
    } catch (const IoError&) {
        // Mentioned again next time, which is better than not at all.
    }
    return "A file at the old journal name, " + ShownName(path) + ", lies beside " + ShownName(imagePath) +
           " and was not played back: " + problem +
           ". It is left as it is. If an install into the image was ever interrupted, check it with fsck.fat -n; "
           "remove " +
           ShownName(path) + " when you no longer need it.";
}

}  // namespace

// Named by device and inode, so the journal is found again through a renamed image or another hard
// link to it. Device 2049 and inode 5 give "image-0000000000000801-0000000000000005.journal".
// Throws when the private folder cannot be used.
std::string JournalFileFor(const FileIdentity& image)
{
    return JournalFolder() + "/image-" + Hex64(image.device) + "-" + Hex64(image.inode) + ".journal";
}

// Empty when the path yields no identity to name a journal by.
std::string JournalPathFor(const std::string& imagePath)
{
    const std::optional<FileIdentity> identity = IdentityOfPath(imagePath);
    return identity ? JournalFileFor(*identity) : std::string();
}

std::string OldJournalPathFor(const std::string& imagePath)
{
    const std::string folder = FolderOf(imagePath);
    std::string base = BaseNameOf(imagePath);
    const std::size_t suffix = std::strlen(kSuffix);
    // The suffix takes 18 bytes, so a base name over 237 bytes is shortened: its first 220 bytes,
    // "~" and 16 hash digits, which with the suffix make exactly 255. The hash is of the full
    // name, so long names that begin alike still get different journals.
    if (base.size() + suffix > kNameMax) {
        const std::string hash = Hex64(Fnv1a(base));
        base = base.substr(0, kNameMax - suffix - hash.size() - 1) + "~" + hash;
    }
    const std::string name = base + kSuffix;
    // An image given without a folder gets a journal path without one, relative to the same
    // working directory.
    if (imagePath.find('/') == std::string::npos)
        return name;
    return (folder == "/" ? "/" : folder + "/") + name;
}

// Once this returns, the journal is on disk and the image is still untouched; apply, then commit
// or rollBack, follow. A throw leaves the image unwritten.
InstallJournal::InstallJournal(ImageWriteLock& image, const std::string& imagePath, const FileIdentity& identity,
                               const std::string& what, const ChangeShadow& shadow)
    : image_(image), path_(JournalFileFor(identity))
{
    ShadowChanges changes = shadow.changes(image);
    // Another program that wrote into the bookkeeping while the change was
    // made on the shadow would lose its work to ours.
    if (changes.imageSum != shadow.bookkeepingSum())
        throw DiskImageError("Another program wrote into " + ShownName(imagePath) +
                             " while the change was being prepared. Nothing was written; try again once it is done.");
    bookkeeping_ = std::move(changes.bookkeeping);
    data_ = std::move(changes.data);
    const FatVolume& volume = shadow.volume();
    JournalContents c;
    c.device = identity.device;
    c.inode = identity.inode;
    c.diskSize = image.size();
    c.volumeOffset = volume.offset;
    c.volumeBytes = volume.fat.totalSectors * kJournalSector;
    c.what = what;
    c.bookkeeping = shadow.bookkeeping();
    c.restSum = changes.restSum;
    // The restores keep the order of bookkeeping_, which the walk in Unfitting depends on.
    for (const ShadowWrite& w : bookkeeping_) {
        JournalRestore restore;
        restore.offset = w.offset;
        restore.before = w.before;
        // Undoing needs the old bytes, but recognising a sector as rewritten needs no more than
        // its sum, so the new bytes are not stored. The length of `after` must be a multiple of
        // the sector size, or the last subspan would run past its end.
        for (std::size_t s = 0; s < w.after.size(); s += kJournalSector)
            restore.afterSums.push_back(SectorSum(std::span(w.after).subspan(s, kJournalSector)));
        c.restores.push_back(std::move(restore));
    }
    // Checked before the file is created, so a change that cannot be journaled leaves no journal
    // behind.
    if (const std::string problem = JournalProblem(c); !problem.empty())
        throw DiskImageError("Cannot journal the change in " + ShownName(imagePath) + ": " + problem +
                             ". Nothing was written.");
    // The journal holds the image's own sectors: no one may read it who
    // may not read the image.
    try {
        WriteNewFileDurably(path_, SerializeJournal(c), (identity.mode & 0066) | 0600);
    } catch (const IoError& e) {
        throw DiskImageError("Cannot keep the journal " + ShownName(path_) + " of the change in " +
                             ShownName(imagePath) + " (" + ShownName(e.what()) +
                             "), which makes the change safe to interrupt; nothing was written.");
    }
}

// Data goes first, so stopping among those writes leaves the bookkeeping still as it was. Nothing
// is synced here: the change is not sure to be on disk until commit.
void InstallJournal::apply()
{
    for (const ShadowWrite& w : data_)
        image_.writeAt(w.offset, w.after);
    for (const ShadowWrite& w : bookkeeping_)
        image_.writeAt(w.offset, w.after);
}

void InstallJournal::commit()
{
    // Must come before the removal: with the journal gone and some writes not yet on disk, a power
    // cut could leave a half-made change and nothing to undo it with.
    image_.sync();
    RemoveFileDurably(path_);
}

// Puts back the bookkeeping from memory, without reading the journal; what apply wrote from data_
// stays. The journal goes last, so an interrupted rollBack can still be finished by
// PlayBackLeftJournal.
void InstallJournal::rollBack()
{
    for (const ShadowWrite& w : bookkeeping_)
        image_.writeAt(w.offset, w.before);
    image_.sync();
    RemoveFileDurably(path_);
}

// Call it before constructing an InstallJournal for the same image, since both use the same path
// in the private folder. Returns what to tell the user, "" when there is nothing to tell.
std::string PlayBackLeftJournal(ImageWriteLock& image, const std::string& imagePath, const FileIdentity& identity)
{
    const std::string folder = JournalFolder();
    // Lives until the function returns, so it covers both the writes to the image and the removal
    // of the journal.
    const EndSignalsHeld held;
    // The private folder's journal comes first. If it is refused this throws, and the old one
    // beside the image is not looked at.
    std::string note = PlayBackOurs(image, imagePath, identity, JournalFileFor(identity));
    const std::string old = LookAtOldJournal(image, imagePath, identity, folder);
    if (!old.empty())
        note += (note.empty() ? "" : "\n") + old;
    return note;
}

}  // namespace glimmerly
