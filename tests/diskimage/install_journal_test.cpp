// SPDX-License-Identifier: GPL-3.0-or-later
// The journal in the user's private folder: a whole one is played back once
// and goes; one cut short (a power cut while it was written) or damaged
// says the image was not written yet, and only goes; one of another image
// is refused; a state folder that is not private refuses the install
// before any write. Journals another account planted, or that say what no
// journal of ours says, are refused without a write, in bounded memory,
// named and with nothing of their text reaching the terminal raw, whether
// they lie in the private folder or at the old name beside the image.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diskimage/change_shadow.h"
#include "diskimage/disk_image_error.h"
#include "diskimage/held_image.h"
#include "diskimage/image_container.h"
#include "diskimage/install_journal.h"
#include "diskimage/install_logo.h"
#include "diskimage/journal_format.h"
#include "diskimage/mtools.h"
#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "fixtures/disk_images.h"
#include "platform/text.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace glimmerly::test {
namespace {

FileIdentity IdentityOf(const std::string& path)
{
    const auto id = IdentityOfPath(path);
    EXPECT_TRUE(id.has_value()) << path;
    return id.value_or(FileIdentity{});
}

// What an install killed after it wrote the image and before it removed its
// journal leaves: the journal of a change (HALF.NEW copied in) and the
// image as the change made it. Returns the image as it was before.
std::vector<std::uint8_t> LeaveJournal(const TestVolume& volume)
{
    const auto before = ReadBytes(volume.image);
    ImageWriteLock image(volume.image);
    EXPECT_EQ(image.state(), ImageWriteLock::State::Held);
    const FatVolume found = FindFatVolume(HeldImageBytes(image), 0);
    const ChangeShadow shadow(image, found);
    FatRootFolder(found, shadow.fd()).copyIn(SomeBytes(20000, 4), "HALF.NEW", "HALF.NEW");
    InstallJournal journal(image, volume.image, IdentityOf(volume.image), "install of LOGO.SYS", shadow);
    journal.apply();
    return before;
}

bool HasControlCharacter(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F)
            return true;
    return false;
}

TEST(InstallJournal, IsPlayedBackOnceAndGoes)
{
    TempDir dir;
    const TestVolume volume = MakePartitionedFat(dir.file("win95.img"), 20, 16, "6");
    PutFile(volume, "LOGO.SYS", SomeBytes(3000, 1));
    const auto before = LeaveJournal(volume);
    EXPECT_EQ(RootNames(volume), (std::vector<std::string>{"LOGO.SYS", "HALF.NEW"}));
    const std::string journal = JournalPathFor(volume.image);
    ASSERT_TRUE(journal.starts_with(TestStateHome() + "/glimmerly/journals/")) << journal;
    ASSERT_TRUE(std::filesystem::exists(journal));
    {
        const HeldImage held(volume.image);
        EXPECT_EQ(held.undone(), "An interrupted install of LOGO.SYS on " + volume.image +
                                     " was undone: the image is as it was before it.");
    }
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(RootNames(volume), std::vector<std::string>{"LOGO.SYS"});
    EXPECT_EQ(FsckProblems(volume), "");
    // Only the clusters HALF.NEW had taken, free again, differ from before.
    const auto after = ReadBytes(volume.image);
    const auto dataStart =
        static_cast<std::ptrdiff_t>(volume.offset + FindFatVolume(volume.image, 0).fat.firstDataSector * 512);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + dataStart, after.begin()));
    EXPECT_EQ(HeldImage(volume.image).undone(), "");
}

TEST(InstallJournal, HoldsOnlyTheSectorsTheChangeRewritesAndTheImagesPermissions)
{
    TempDir dir;
    const TestVolume volume = MakeBareFat(dir.file("fat32.img"), 40, 32);
    for (const unsigned mode : {0600u, 0640u, 0644u}) {
        SCOPED_TRACE(mode);
        ::chmod(volume.image.c_str(), mode);
        LeaveJournal(volume);
        const std::string journal = JournalPathFor(volume.image);
        struct stat st {};
        ASSERT_EQ(::stat(journal.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode) << "the journal may be read by whoever may read the image, and no one else";
        // The FATs of 40 MiB of FAT32 are 600 KiB; the change rewrites a few sectors of them.
        EXPECT_LT(st.st_size, 32 * 1024);
        EXPECT_NE(HeldImage(volume.image).undone(), "");
    }
    EXPECT_EQ(FsckProblems(volume), "");
}

TEST(InstallJournal, CutShortOrDamagedIsOnlyRemoved)
{
    TempDir dir;
    const TestVolume volume = MakeFloppy(dir.file("floppy.img"));
    LeaveJournal(volume);
    const std::string journal = JournalPathFor(volume.image);
    const auto whole = ReadBytes(journal);
    const auto changed = ReadBytes(volume.image);
    std::vector<std::vector<std::uint8_t>> broken;
    for (const std::size_t length : {std::size_t{0}, std::size_t{7}, std::size_t{40}, whole.size() / 2,
                                     whole.size() - 16, whole.size() - 8, whole.size() - 1})
        broken.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    auto flipped = whole;
    flipped[whole.size() / 3] ^= 0x40;
    broken.push_back(flipped);
    for (std::size_t i = 0; i < broken.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ", " + std::to_string(broken[i].size()) + " bytes");
        std::filesystem::remove(journal);
        WriteBytes(journal, broken[i]);
        ::chmod(journal.c_str(), 0600);
        EXPECT_EQ(HeldImage(volume.image).undone(), "");
        EXPECT_FALSE(std::filesystem::exists(journal));
        EXPECT_EQ(ReadBytes(volume.image), changed);
    }
}

TEST(InstallJournal, OfAnotherSizeIsRefusedAndKept)
{
    TempDir dir;
    const TestVolume volume = MakeFloppy(dir.file("floppy.img"));
    LeaveJournal(volume);
    std::filesystem::resize_file(volume.image, 1440 * 1024 + 512);
    const auto before = ReadBytes(volume.image);
    try {
        const HeldImage held(volume.image);
        ADD_FAILURE() << "a journal of another image was played back";
    } catch (const DiskImageError& e) {
        EXPECT_NE(std::string(e.what()).find("belongs to an image of another size"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("fsck.fat -n"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(std::filesystem::exists(JournalPathFor(volume.image)));
    EXPECT_EQ(ReadBytes(volume.image), before);
}

TEST(InstallJournal, AStateFolderThatIsNotPrivateRefusesTheInstall)
{
    TempDir dir;
    const TestVolume volume = MakeFloppy(dir.file("floppy.img"));
    BitmapLayout spec;
    spec.clrImportant = 10;
    WriteBmp(dir.file("logo.sys"), spec);
    const auto before = ReadBytes(volume.image);
    // Its glimmerly folder a link to a folder anyone may write into.
    const std::string state = dir.file("state");
    std::filesystem::create_directories(dir.file("shared"));
    ::chmod(dir.file("shared").c_str(), 01777);
    std::filesystem::create_directory(state);
    std::filesystem::create_directory_symlink(dir.file("shared"), state + "/glimmerly");
    const std::string result = RunInChild(
        [&] {
            ::setenv("XDG_STATE_HOME", state.c_str(), 1);
            try {
                InstallLogo(dir.file("logo.sys"), volume.image, {});
            } catch (const DiskImageError& e) {
                const std::string m = e.what();
                return m.find("Cannot keep the journal") != std::string::npos &&
                               m.find("nothing was written") != std::string::npos
                           ? ""
                           : "message: " + m;
            }
            return std::string("the install went through");
        },
        false);
    EXPECT_EQ(result, "");
    EXPECT_EQ(ReadBytes(volume.image), before);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("shared")));
}

// Journals of each hostile kind, planted in the private folder and at the
// old name beside the image.
enum class Planted { AtOffsetZero, PastTheEnd, NegativeOffset, OtherOwner, WritableByAll, OneTebibyte, EscapesInText };

struct HostileCase {
    const char* label;
    Planted kind;
    const char* said;  // a piece of the reason given
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }

class HostileJournal : public ::testing::TestWithParam<HostileCase> {};

// A whole journal of the change LeaveJournal makes, for `volume` as it is
// now, made on a copy of it so that `volume` itself stays untouched.
JournalContents JournalOfAChange(const TempDir& dir, const TestVolume& volume)
{
    const TestVolume scratch = CopyImage(volume, dir.file("scratch.img"));
    LeaveJournal(scratch);
    const std::string path = JournalPathFor(scratch.image);
    const ParsedJournal parsed = ParseJournal(ReadBytes(path));
    std::filesystem::remove(path);
    EXPECT_EQ(parsed.reading, JournalReading::Whole);
    JournalContents c = parsed.contents;
    const FileIdentity id = IdentityOf(volume.image);
    c.device = id.device;
    c.inode = id.inode;
    return c;
}

void Plant(const std::string& path, const HostileCase& hostile, JournalContents c)
{
    std::filesystem::remove(path);
    JournalRestore& first = c.restores.front();
    switch (hostile.kind) {
    case Planted::AtOffsetZero:
        // Zeros over the partition table, its sums those of the zeros, as
        // if the change had already written them.
        first.offset = 0;
        first.before.assign(512, 0);
        first.afterSums = {SectorSum(std::vector<std::uint8_t>(512, 0))};
        break;
    case Planted::PastTheEnd:
        c.restores.back().offset = c.diskSize + 4096;
        break;
    case Planted::NegativeOffset:
        first.offset = -512;
        break;
    case Planted::EscapesInText:
        c.what = "install of \x1b]0;owned\x07\x1b]52;c;cm0gLXJmIH4=\x07";
        break;
    default:
        break;
    }
    WriteBytes(path, SerializeJournal(c));
    ::chmod(path.c_str(), 0600);
    if (hostile.kind == Planted::OneTebibyte)
        std::filesystem::resize_file(path, std::uintmax_t{1} << 40);
    if (hostile.kind == Planted::WritableByAll)
        ::chmod(path.c_str(), 0666);
    if (hostile.kind == Planted::OtherOwner) {
        EXPECT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
}

// Takes the image (as every install does first) in a child and says what
// happened: the refusal's or the note's text, or what went wrong.
struct Taken {
    bool refused = false;
    std::string text;
    std::string fault;
};

Taken TakeInChild(const TestVolume& volume)
{
    Taken taken;
    TempDir out;
    const std::string said = RunInChild(
        [&] {
            rusage before{};
            ::getrusage(RUSAGE_SELF, &before);
            std::string text, verdict = "noted:";
            try {
                text = HeldImage(volume.image).undone();
            } catch (const DiskImageError& e) {
                text = e.what();
                verdict = "refused:";
            }
            rusage after{};
            ::getrusage(RUSAGE_SELF, &after);
            if (after.ru_maxrss - before.ru_maxrss > 64 * 1024)
                return "took " + std::to_string(after.ru_maxrss - before.ru_maxrss) + " KiB more memory";
            WriteBytes(out.file("text"), std::vector<std::uint8_t>(text.begin(), text.end()));
            return verdict;
        },
        false);
    if (said != "noted:" && said != "refused:") {
        taken.fault = said;
        return taken;
    }
    taken.refused = said == "refused:";
    const auto text = ReadBytes(out.file("text"));
    taken.text.assign(text.begin(), text.end());
    return taken;
}

TEST_P(HostileJournal, IsRefusedWithoutAWriteInBoundedMemoryAndNamed)
{
    const HostileCase& hostile = GetParam();
    if (hostile.kind == Planted::OtherOwner && ::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    TempDir dir;
    const TestVolume volume = MakePartitionedFat(dir.file("win95.img"), 20, 16, "6");
    PutFile(volume, "LOGO.SYS", SomeBytes(3000, 1));
    const JournalContents contents = JournalOfAChange(dir, volume);
    const auto before = ReadBytes(volume.image);

    // In the private folder: the install is refused and the journal kept.
    const std::string ours = JournalFileFor(IdentityOf(volume.image));
    Plant(ours, hostile, contents);
    Taken taken = TakeInChild(volume);
    EXPECT_EQ(taken.fault, "");
    EXPECT_TRUE(taken.refused) << taken.text;
    EXPECT_NE(taken.text.find(hostile.said), std::string::npos) << taken.text;
    EXPECT_NE(taken.text.find(ours), std::string::npos) << "the journal is named: " << taken.text;
    EXPECT_NE(taken.text.find("fsck.fat -n"), std::string::npos) << taken.text;
    EXPECT_FALSE(HasControlCharacter(taken.text)) << ShownName(taken.text);
    EXPECT_EQ(ReadBytes(volume.image), before);
    EXPECT_TRUE(std::filesystem::exists(ours));
    std::filesystem::remove(ours);

    // Beside the image, at the old name: left alone, mentioned once, and the
    // image taken as it is.
    const std::string beside = OldJournalPathFor(volume.image);
    Plant(beside, hostile, contents);
    taken = TakeInChild(volume);
    EXPECT_EQ(taken.fault, "");
    EXPECT_FALSE(taken.refused) << taken.text;
    EXPECT_NE(taken.text.find("was not played back: "), std::string::npos) << taken.text;
    EXPECT_NE(taken.text.find(hostile.said), std::string::npos) << taken.text;
    EXPECT_NE(taken.text.find(beside), std::string::npos) << taken.text;
    EXPECT_FALSE(HasControlCharacter(taken.text)) << ShownName(taken.text);
    EXPECT_EQ(ReadBytes(volume.image), before);
    EXPECT_TRUE(std::filesystem::exists(beside));
    taken = TakeInChild(volume);
    EXPECT_EQ(taken.text, "") << "mentioned once";
    EXPECT_EQ(ReadBytes(volume.image), before);
    EXPECT_EQ(FsckProblems(volume), "");
}

INSTANTIATE_TEST_SUITE_P(
    Planted, HostileJournal,
    ::testing::Values(HostileCase{"RegionAtOffsetZero", Planted::AtOffsetZero, "outside the volume"},
                      HostileCase{"RegionPastTheEnd", Planted::PastTheEnd, "outside the volume"},
                      HostileCase{"NegativeOffset", Planted::NegativeOffset, "negative"},
                      HostileCase{"OwnedByAnotherUser", Planted::OtherOwner, "belongs to another user"},
                      HostileCase{"WritableByAll", Planted::WritableByAll, "may write it (its permissions are 0666)"},
                      HostileCase{"OneTebibyteSparse", Planted::OneTebibyte,
                                  "more than any journal of that volume can be"},
                      HostileCase{"EscapesInItsText", Planted::EscapesInText, "characters no journal of ours writes"}),
    [](const ::testing::TestParamInfo<HostileCase>& p) { return std::string(p.param.label); });

// The reader on bytes alone, each field that can lie: what each reading is,
// and that a count or length beyond the bytes there is refused without
// taking memory for it.
TEST(ParseJournal, TellsWholeCutShortForeignAndHostileApart)
{
    JournalContents whole;
    whole.device = 1;
    whole.inode = 2;
    whole.diskSize = 4 * 1024 * 1024;
    whole.volumeOffset = 512;
    whole.volumeBytes = whole.diskSize - 512;
    whole.what = "install of LOGO.SYS";
    whole.bookkeeping = {{512, 64 * 512}};
    whole.restores = {{1024, std::vector<std::uint8_t>(1024, 7), {11, 12}}};
    const auto bytes = SerializeJournal(whole);
    const auto with = [&](const std::function<void(JournalContents&)>& change) {
        JournalContents c = whole;
        change(c);
        return SerializeJournal(c);
    };
    // The bookkeeping list's count, after the mark, five numbers, the text's length and the text.
    auto hugeCount = bytes;
    hugeCount[20 + 48 + whole.what.size() + 7] = 0x40;
    const std::string v1 = "GLIMMERLY JOURNAL 1\n";
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        JournalReading reading;
        const char* said;
    } cases[] = {
        {"whole", bytes, JournalReading::Whole, ""},
        {"empty", {}, JournalReading::CutShort, ""},
        {"half", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 60), JournalReading::CutShort, ""},
        {"another version", std::vector<std::uint8_t>(v1.begin(), v1.end()), JournalReading::OtherKind, ""},
        {"zeros", std::vector<std::uint8_t>(4096, 0), JournalReading::OtherKind, ""},
        {"count of 2^62 ranges", hugeCount, JournalReading::CutShort, ""},  // its sum no longer fits
        {"negative offset", with([](JournalContents& c) { c.restores[0].offset = -512; }), JournalReading::Hostile,
         "negative"},
        {"before the volume", with([](JournalContents& c) { c.restores[0].offset = 0; }), JournalReading::Hostile,
         "outside the volume"},
        {"past the disk", with([](JournalContents& c) { c.restores[0].offset = c.diskSize; }), JournalReading::Hostile,
         "outside the volume"},
        {"outside the bookkeeping", with([](JournalContents& c) { c.restores[0].offset = 512 * 200; }),
         JournalReading::Hostile, "outside the volume's bookkeeping"},
        {"half a sector", with([](JournalContents& c) { c.restores[0].before.resize(700); }), JournalReading::Hostile,
         "no whole number of sectors"},
        {"a volume beyond the disk", with([](JournalContents& c) { c.volumeBytes = c.diskSize; }),
         JournalReading::Hostile, "does not lie inside the disk"},
        {"escapes", with([](JournalContents& c) { c.what = "install\x1b]0;x\x07"; }), JournalReading::Hostile,
         "characters no journal of ours writes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ParsedJournal parsed = ParseJournal(c.bytes);
        EXPECT_EQ(parsed.reading, c.reading) << parsed.problem;
        EXPECT_NE(parsed.problem.find(c.said), std::string::npos) << parsed.problem;
        if (parsed.reading == JournalReading::Whole) {
            EXPECT_EQ(SerializeJournal(parsed.contents), c.bytes);
        }
    }
    // The same count, summed again as a forger would: refused, nothing allocated for it.
    auto forged = std::vector<std::uint8_t>(hugeCount.begin(), hugeCount.end() - 16);
    const std::uint64_t sum = XXH3_64bits(forged.data(), forged.size());
    for (int i = 0; i < 8; ++i)
        forged.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
    for (const char ch : std::string("COMMIT.\n"))
        forged.push_back(static_cast<std::uint8_t>(ch));
    const ParsedJournal parsed = ParseJournal(forged);
    EXPECT_EQ(parsed.reading, JournalReading::Hostile);
    EXPECT_NE(parsed.problem.find("ends inside its list"), std::string::npos) << parsed.problem;
}

// A journal of the user's own at the old name, of this image, that fits it:
// played back as one in the private folder would be.
TEST(InstallJournal, OneOfOursAtTheOldNameThatFitsIsPlayedBack)
{
    TempDir dir;
    const TestVolume volume = MakeFloppy(dir.file("floppy.img"));
    const auto before = LeaveJournal(volume);
    const std::string ours = JournalPathFor(volume.image);
    std::filesystem::rename(ours, OldJournalPathFor(volume.image));
    EXPECT_NE(HeldImage(volume.image).undone().find("was undone"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(OldJournalPathFor(volume.image)));
    EXPECT_EQ(RootNames(volume), std::vector<std::string>{});
    EXPECT_EQ(FsckProblems(volume), "");
}

TEST(JournalPathFor, IsNamedByTheImagesIdentityInThePrivateFolder)
{
    TempDir dir;
    const TestVolume a = MakeFloppy(dir.file("a.img"));
    const TestVolume b = MakeFloppy(dir.file("b.img"));
    std::filesystem::create_hard_link(a.image, dir.file("a-link.img"));
    EXPECT_EQ(JournalPathFor(a.image), JournalPathFor(dir.file("a-link.img")));
    EXPECT_NE(JournalPathFor(a.image), JournalPathFor(b.image));
    EXPECT_EQ(JournalPathFor(dir.file("missing.img")), "");
    struct stat st {};
    ASSERT_EQ(::stat((TestStateHome() + "/glimmerly/journals").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(OldJournalPathFor, SitsBesideTheImageUnderAnyName)
{
    EXPECT_EQ(OldJournalPathFor("/vm/win95.img"), "/vm/win95.img.glimmerly-journal");
    EXPECT_EQ(OldJournalPathFor("win95.img"), "win95.img.glimmerly-journal");
    EXPECT_EQ(OldJournalPathFor("/disk.img"), "/disk.img.glimmerly-journal");
    EXPECT_EQ(OldJournalPathFor("vm/a b$(x).img"), "vm/a b$(x).img.glimmerly-journal");
    // A name too long for the suffix keeps a hash of all of it, so two such
    // names that differ only near the end have journals of their own.
    const std::string a = "/vm/" + std::string(240, 'w') + "-first.img";
    const std::string b = "/vm/" + std::string(240, 'w') + "-other.img";
    EXPECT_LE(OldJournalPathFor(a).size() - 4, 255u);
    EXPECT_TRUE(OldJournalPathFor(a).starts_with("/vm/www"));
    EXPECT_NE(OldJournalPathFor(a), OldJournalPathFor(b));
}

}  // namespace
}  // namespace glimmerly::test
