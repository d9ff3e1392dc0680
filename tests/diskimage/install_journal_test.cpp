// SPDX-License-Identifier: GPL-3.0-or-later
// The journal beside an image: a whole one is played back once and goes; one
// cut short (a power cut while it was written) or damaged says the image
// was not written yet, and only goes; one of another image is refused; an
// image whose folder cannot take a journal is refused before any write.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "diskimage/disk_image_error.h"
#include "diskimage/held_image.h"
#include "diskimage/image_container.h"
#include "diskimage/install_journal.h"
#include "diskimage/install_logo.h"
#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "fixtures/disk_images.h"

namespace glimmerly::test {
namespace {

// Writes the journal of `volume` as an install would, then changes the
// root folder as the install had begun to; returns the image as it was.
std::vector<std::uint8_t> LeaveJournal(const TestVolume& volume)
{
    const auto before = ReadBytes(volume.image);
    {
        ImageWriteLock image(volume.image);
        EXPECT_EQ(image.state(), ImageWriteLock::State::Held);
        const FatVolume found = FindFatVolume(HeldImageBytes(image), 0);
        const InstallJournal journal(image, "install of LOGO.SYS", VolumeBookkeeping(image, found));
    }
    PutFile(volume, "HALF.NEW", SomeBytes(20000, 4));
    return before;
}

TEST(InstallJournal, IsPlayedBackOnceAndGoes)
{
    TempDir dir;
    const TestVolume volume = MakePartitionedFat(dir.file("win95.img"), 20, 16, "6");
    PutFile(volume, "LOGO.SYS", SomeBytes(3000, 1));
    const auto before = LeaveJournal(volume);
    const std::string journal = JournalPathFor(volume.image);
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
        WriteBytes(journal, broken[i]);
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
    }
    EXPECT_TRUE(std::filesystem::exists(JournalPathFor(volume.image)));
    EXPECT_EQ(ReadBytes(volume.image), before);
}

TEST(InstallJournal, AFolderThatCannotTakeItRefusesTheInstall)
{
    TempDir dir;
    const std::string folder = dir.file("ro");
    std::filesystem::create_directory(folder);
    const TestVolume volume = MakeFloppy(folder + "/floppy.img");
    BmpSpec spec;
    spec.clrImportant = 10;
    WriteBmp(dir.file("logo.sys"), spec);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(volume.image.c_str(), 0666);
    ::chmod(folder.c_str(), 0555);
    const auto before = ReadBytes(volume.image);
    const std::string result = RunInChild(
        [&] {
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
        true);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(result, "");
    EXPECT_EQ(ReadBytes(volume.image), before);
}

TEST(JournalPathFor, SitsBesideTheImageUnderAnyName)
{
    EXPECT_EQ(JournalPathFor("/vm/win95.img"), "/vm/win95.img.glimmerly-journal");
    EXPECT_EQ(JournalPathFor("win95.img"), "win95.img.glimmerly-journal");
    EXPECT_EQ(JournalPathFor("/disk.img"), "/disk.img.glimmerly-journal");
    EXPECT_EQ(JournalPathFor("vm/a b$(x).img"), "vm/a b$(x).img.glimmerly-journal");
    // A name too long for the suffix keeps a hash of all of it, so two such
    // names that differ only near the end have journals of their own.
    const std::string a = "/vm/" + std::string(240, 'w') + "-first.img";
    const std::string b = "/vm/" + std::string(240, 'w') + "-other.img";
    EXPECT_LE(JournalPathFor(a).size() - 4, 255u);
    EXPECT_TRUE(JournalPathFor(a).starts_with("/vm/www"));
    EXPECT_NE(JournalPathFor(a), JournalPathFor(b));
}

}  // namespace
}  // namespace glimmerly::test
