// SPDX-License-Identifier: GPL-3.0-or-later
// InstallLogo and UninstallLogo on images made by Debian's own tools: the
// logo arrives byte for byte, the rest of the file system is untouched,
// backups stack up and come back in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "diskimage/disk_image_error.h"
#include "fixtures/disk_images.h"
#include "diskimage/install_logo.h"
#include "fixtures/bmp_builder.h"

namespace glimmerly::test {
namespace {

// Builds a FAT image in a fresh temporary folder for each test, calls InstallLogo and
// UninstallLogo on it directly, and then reads the result back with the fixture helpers: file
// contents, root listing and a file system check. Two tests run over a table of image kinds; the
// rest cover volume shapes, a second logo name and the choice of partition. The table holds a
// function that makes the image rather than a finished image, because the folder exists only once
// the test runs and no test may see another's changes.
struct ImageCase {
    const char* label;
    std::function<TestVolume(const TempDir&)> make;
    const char* where;  // what the confirmation names
};

// googletest finds this by argument-dependent lookup, so a failing case is shown by its label
// instead of as raw bytes.
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.label; }

class InstallOnImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(InstallOnImage, LogoArrivesWholeAndNothingElseChanges)
{
    TempDir dir;
    const TestVolume volume = GetParam().make(dir);
    const auto readme = SomeBytes(5000, 1);
    const auto inner = SomeBytes(70000, 2);
    PutFile(volume, "README.TXT", readme);
    PutFile(volume, "SUB/INNER.DAT", inner);
    // Taken after both files are put in, so any difference found later comes from InstallLogo
    // alone.
    const auto before = ReadBytes(volume.image);

    const std::string logo = WriteSeededLogo(dir, "first.sys", 3);
    const LogoInstallResult result = InstallLogo(logo, volume.image, {});

    EXPECT_EQ(result.fileName, "LOGO.SYS");
    EXPECT_EQ(result.backupName, "");
    EXPECT_EQ(result.volume.offset, volume.offset);
    // Only this part of the message has to match; the rest of its wording may change freely.
    EXPECT_NE(result.message().find(GetParam().where), std::string::npos) << result.message();
    EXPECT_EQ(GetFile(volume, "LOGO.SYS"), ReadBytes(logo));
    const auto names = RootNames(volume);
    EXPECT_NE(std::find(names.begin(), names.end(), "LOGO.SYS"), names.end());
    EXPECT_EQ(GetFile(volume, "README.TXT"), readme);
    EXPECT_EQ(GetFile(volume, "SUB/INNER.DAT"), inner);
    EXPECT_EQ(FsckProblems(volume), "");

    // Outside the volume (partition table, gaps, a VHD's footer) not a byte moves.
    const auto after = ReadBytes(volume.image);
    // Must stop the test on failure: the comparisons below use offsets from the old image on both
    // buffers and would run past the end of a shorter one.
    ASSERT_EQ(after.size(), before.size());
    const auto volumeStart = static_cast<std::size_t>(volume.offset);
    const auto volumeEnd = static_cast<std::size_t>(volume.offset + volume.size);
    // For a volume at offset 0 this range is empty and the check passes at once.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(volumeStart), after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + static_cast<std::ptrdiff_t>(volumeEnd), before.end(),
                           after.begin() + static_cast<std::ptrdiff_t>(volumeEnd)));
}

TEST_P(InstallOnImage, BackupsStackUpAndUninstallPutsThemBackInOrder)
{
    TempDir dir;
    const TestVolume volume = GetParam().make(dir);
    const std::string first = WriteSeededLogo(dir, "first.sys", 3);
    const std::string second = WriteSeededLogo(dir, "second.sys", 5);
    const std::string third = WriteSeededLogo(dir, "third.sys", 7);

    EXPECT_EQ(InstallLogo(first, volume.image, {}).backupName, "");
    // Each install moves the current LOGO.SYS aside under the next free name: the first logo
    // becomes LOGO.BAK, then, with that name taken, the second becomes LOGO.B01.
    EXPECT_EQ(InstallLogo(second, volume.image, {}).backupName, "LOGO.BAK");
    EXPECT_EQ(GetFile(volume, "LOGO.BAK"), ReadBytes(first));
    EXPECT_EQ(InstallLogo(third, volume.image, {}).backupName, "LOGO.B01");
    EXPECT_EQ(GetFile(volume, "LOGO.B01"), ReadBytes(second));
    EXPECT_EQ(GetFile(volume, "LOGO.SYS"), ReadBytes(third));

    // Newest first: LOGO.B01 holds the second logo and LOGO.BAK the first, so the order is the
    // reverse of the installs.
    EXPECT_EQ(UninstallLogo(volume.image, {}).restoredFrom, "LOGO.B01");
    EXPECT_EQ(GetFile(volume, "LOGO.SYS"), ReadBytes(second));
    EXPECT_EQ(UninstallLogo(volume.image, {}).restoredFrom, "LOGO.BAK");
    EXPECT_EQ(GetFile(volume, "LOGO.SYS"), ReadBytes(first));
    // The exact list shows that a restored backup is used up, not copied.
    EXPECT_EQ(RootNames(volume), std::vector<std::string>{"LOGO.SYS"});
    // With no backup left, uninstalling just removes LOGO.SYS and reports an empty name; one more
    // call has nothing to remove and throws.
    EXPECT_EQ(UninstallLogo(volume.image, {}).restoredFrom, "");
    EXPECT_TRUE(RootNames(volume).empty());
    EXPECT_EQ(FsckProblems(volume), "");
    EXPECT_THROW(UninstallLogo(volume.image, {}), DiskImageError);
}

// The labels become part of the test names, so each must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(
    Images, InstallOnImage,
    ::testing::Values(ImageCase{"Fat16Partition",
                                [](const TempDir& d) { return MakePartitionedFat(d.file("disk.img"), 20, 16, "6"); },
                                "partition 1 (FAT16)"},
                      ImageCase{"Fat32Partition",
                                [](const TempDir& d) { return MakePartitionedFat(d.file("disk.img"), 40, 32, "c"); },
                                "partition 1 (FAT32)"},
                      ImageCase{"Floppy", [](const TempDir& d) { return MakeFloppy(d.file("floppy.img")); },
                                "the FAT12 file system"},
                      ImageCase{"FixedVhd",
                                [](const TempDir& d) {
                                    // The raw image is made first and then wrapped, so the two
                                    // need different file names in the one folder.
                                    return MakeFixedVhd(MakePartitionedFat(d.file("raw.img"), 20, 16, "e"),
                                                        d.file("disk.vhd"));
                                },
                                "partition 1 (FAT16)"}),
    [](const ::testing::TestParamInfo<ImageCase>& p) { return std::string(p.param.label); });

// The boot sector checks refuse nothing mkfs.fat makes: floppies of every
// size, one FAT or two, few or many reserved sectors and root entries,
// small and large clusters.
TEST(InstallLogo, SoundVolumesOfEveryShapeAreAccepted)
{
    // Sizes are in KiB. A lone "-C" marks a shape that mkfs.fat creates itself with its default
    // layout; the others list the options for a file made beforehand.
    const std::vector<std::pair<std::int64_t, std::vector<std::string>>> shapes = {
        {360, {"-C"}},
        {720, {"-C"}},
        {1200, {"-C"}},
        {1440, {"-C"}},
        {2880, {"-C"}},
        {8 * 1024, {"-F", "12"}},
        {32 * 1024, {"-F", "16"}},
        {32 * 1024, {"-F", "16", "-f", "1"}},
        {32 * 1024, {"-F", "16", "-R", "8", "-r", "112"}},
        {256 * 1024, {"-F", "16", "-s", "64"}},
        {300 * 1024, {"-F", "32", "-s", "8"}},
        {40 * 1024, {"-F", "32", "-s", "1", "-R", "64", "-f", "1"}},
    };
    TempDir dir;
    const std::string logo = WriteSeededLogo(dir, "logo.sys", 3);
    for (const auto& [kib, options] : shapes) {
        std::string label = std::to_string(kib) + " KiB";
        for (const std::string& o : options)
            label += " " + o;
        SCOPED_TRACE(label);
        const std::string image = dir.file("shape.img");
        // Every shape reuses this path, and mkfs.fat -C refuses a file that already exists.
        std::filesystem::remove(image);
        std::vector<std::string> mkfs = {"mkfs.fat"};
        if (options.front() == "-C") {
            mkfs.insert(mkfs.end(), {"-C", image, std::to_string(kib)});
        } else {
            // Without -C the file must exist, and mkfs.fat takes the volume size from it: 8 * 1024
            // KiB gives 8388608 bytes.
            MakeSparseFile(image, kib * 1024);
            mkfs.insert(mkfs.end(), options.begin(), options.end());
            mkfs.push_back(image);
        }
        MustRun(mkfs);
        // There is no partition table here, so the volume starts at 0 and fills the file.
        const TestVolume volume{image, 0, kib * 1024};
        // A refusal is recorded against this shape and the loop goes on, so one run reports every
        // shape refused.
        try {
            EXPECT_EQ(InstallLogo(logo, image, {}).fileName, "LOGO.SYS");
        } catch (const DiskImageError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(GetFile(volume, "LOGO.SYS"), ReadBytes(logo));
        EXPECT_EQ(FsckProblems(volume), "");
    }
}

TEST(InstallLogo, StillScreensTakeA320x400BitmapUnderTheirOwnName)
{
    TempDir dir;
    const TestVolume volume = MakeFloppy(dir.file("floppy.img"));
    BitmapLayout still;
    WriteBmp(dir.file("wait.bmp"), still);
    // The name is given in lower case and comes back in upper case, as it is stored.
    const LogoInstallResult result = InstallLogo(dir.file("wait.bmp"), volume.image, {0, "logow.sys"});
    EXPECT_EQ(result.fileName, "LOGOW.SYS");
    EXPECT_EQ(GetFile(volume, "LOGOW.SYS"), ReadBytes(dir.file("wait.bmp")));
    // The backup takes its stem from the logo's own name, and is made even though the new bytes
    // equal the old.
    EXPECT_EQ(InstallLogo(dir.file("wait.bmp"), volume.image, {0, "LOGOW.SYS"}).backupName, "LOGOW.BAK");

    // As LOGO.SYS the same still bitmap is refused, as Load refuses it.
    EXPECT_THROW(InstallLogo(dir.file("wait.bmp"), volume.image, {}), DiskImageError);
}

TEST(InstallLogo, PartitionNumberChoosesAmongSeveral)
{
    TempDir dir;
    const std::string image = dir.file("two.img");
    MakeSparseFile(image, 40 * kMiB);
    // In 512-byte sectors: the image has 81920, partition 1 ends at 40960, and partition 2, given
    // no size, runs from 43008 to the end, 38912 sectors.
    MustRun({"sfdisk", "--quiet", image}, "label: dos\nstart=2048, size=38912, type=83\nstart=43008, type=6\n");
    // The offset is in sectors but the size in KiB: 38912 sectors are 19456 KiB. Partition 1 is
    // never formatted.
    MustRun({"mkfs.fat", "-F", "16", "--offset", "43008", image, std::to_string((40 * kMiB - 43008 * 512) / 1024)});
    const TestVolume second{image, 43008 * 512, 40 * kMiB - 43008 * 512};
    const std::string logo = WriteSeededLogo(dir, "logo.sys", 3);

    // The first FAT partition is found past a Linux one, and --partition 2 names it.
    EXPECT_EQ(InstallLogo(logo, image, {}).volume.partition, 2);
    // A backup appears only because the install above went to this same partition.
    EXPECT_EQ(InstallLogo(logo, image, {2, "LOGO.SYS"}).backupName, "LOGO.BAK");
    EXPECT_EQ(GetFile(second, "LOGO.SYS"), ReadBytes(logo));
    // Caught by hand rather than with EXPECT_THROW, since the message must also say what partition
    // 1 is.
    try {
        InstallLogo(logo, image, {1, "LOGO.SYS"});
        ADD_FAILURE() << "partition 1 is no FAT partition";
    } catch (const DiskImageError& e) {
        EXPECT_NE(std::string(e.what()).find("partition 1 is Linux"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace glimmerly::test
