// SPDX-License-Identifier: GPL-3.0-or-later
// Image names that a shell, a glob or mtools' own name syntax would read
// meaning into, as a name from a downloaded archive may be: install and
// uninstall write into exactly the named image, run nothing, and leave
// every file beside it byte for byte as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "diskimage/install_journal.h"
#include "fixtures/bmp_builder.h"
#include "fixtures/disk_images.h"
#include "fixtures/run_command.h"
#include "platform/text.h"

namespace glimmerly::test {
namespace {

// One case of the suite. The label ends up in the test's name, where gtest takes only letters,
// digits and underscores and wants no duplicates; the name may hold any byte a Linux file name
// may, so no slash.
struct OddName {
    const char* label;
    const char* name;
    std::vector<const char*> neighbours;  // FAT images beside it, which a misread name would reach
};

// gtest finds this by argument-dependent lookup and prints the label for a failing case instead of
// the struct's raw bytes.
void PrintTo(const OddName& c, std::ostream* os) { *os << c.label; }

class OddImageName : public ::testing::TestWithParam<OddName> {};

// Maps each file name in the folder to its bytes, so that comparing two of these maps shows a file
// added, removed or changed. The file named by `except` is left out, since it is the one meant to
// change.
std::map<std::string, std::vector<std::uint8_t>> FilesIn(const std::string& folder, const std::string& except)
{
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != except)
            files[entry.path().filename()] = ReadBytes(entry.path());
    return files;
}

TEST_P(OddImageName, WritesIntoThatImageOnlyAndRunsNothing)
{
    TempDir dir;
    // The images get a folder of their own, so the logo, the base image and check.img never show
    // up in the comparison of neighbours.
    const std::string images = dir.file("images");
    std::filesystem::create_directory(images);
    const TestVolume base = MakeFloppy(dir.file("base.img"));
    PutFile(base, "README.TXT", SomeBytes(3000, 1));
    const std::string image = images + "/" + GetParam().name;
    std::filesystem::copy_file(base.image, image);
    // Each neighbour is a full copy of the base volume, so a write that went astray would find a
    // valid file system there and show up as changed bytes.
    for (const char* n : GetParam().neighbours)
        std::filesystem::copy_file(base.image, images + "/" + n);
    BitmapLayout spec;
    spec.clrImportant = 20;
    const std::string logo = dir.file("logo.sys");
    WriteBmp(logo, spec);
    const auto neighbours = FilesIn(images, GetParam().name);

    // Runs after each step and returns a volume over a fresh copy of the image. `touch pwned`
    // names a relative path, so the marker is looked for both in the test's folder and in the
    // working directory.
    const auto checkImage = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(FilesIn(images, GetParam().name), neighbours);
        EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
        EXPECT_FALSE(std::filesystem::exists("pwned"));
        EXPECT_FALSE(std::filesystem::exists(JournalPathFor(image)));
        // copy_file throws when its target exists, so the copy from the install step has to go
        // before the uninstall step makes its own.
        std::filesystem::remove(dir.file("check.img"));
        std::filesystem::copy_file(image, dir.file("check.img"));  // mtools may look at a plain name only
        return TestVolume{dir.file("check.img"), 0, base.size};
    };

    const CommandResult installed = RunCommand({CliPath(), "install", logo, image});
    EXPECT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_EQ(installed.out, "LOGO.SYS is written to the FAT12 file system of " + ShownName(image) + ".\n");
    const TestVolume afterInstall = checkImage("install");
    EXPECT_EQ(GetFile(afterInstall, "LOGO.SYS"), ReadBytes(logo));
    EXPECT_EQ(FsckProblems(afterInstall), "");

    const CommandResult removed = RunCommand({CliPath(), "uninstall", image});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    const TestVolume afterUninstall = checkImage("uninstall");
    EXPECT_EQ(RootNames(afterUninstall), std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(FsckProblems(afterUninstall), "");
}

// Each neighbour is what a misreading would reach: mtools takes @@ as the start of an offset, so
// a@@0.img would mean the file a; as a glob, [v].img matches v.img; split at its space, "my
// disk.img" begins with my.
INSTANTIATE_TEST_SUITE_P(
    Names, OddImageName,
    ::testing::Values(OddName{"CommandSubstitution", "a$(touch pwned).img", {"other.img"}},
                      OddName{"Backticks", "a`touch pwned`.img", {"other.img"}},
                      OddName{"OffsetMark", "a@@0.img", {"a"}}, OddName{"Brackets", "[v].img", {"v.img"}},
                      OddName{"Star", "*.img", {"b.img", "c.img"}}, OddName{"Pipe", "|a.img", {"a.img"}},
                      OddName{"LeadingDash", "-a.img", {"a.img"}}, OddName{"Space", "my disk.img", {"my"}},
                      OddName{"Newline", "a\nb.img", {"a", "b.img"}}, OddName{"Quotes", "a\"b'c.img", {"other.img"}}),
    [](const ::testing::TestParamInfo<OddName>& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace glimmerly::test
