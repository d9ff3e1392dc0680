// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "platform/paths.h"
#include "settings/ini_file.h"
#include "settings/settings.h"

namespace glimmerly {
namespace {

using test::TempDir;
using test::WriteBytes;

// Tests the settings file from parsing one integer up to choosing the folder it lives in. Most
// tests write a small file into a temporary folder, work on it through IniFile and then compare
// the raw text or reopen it, so that values held only in memory cannot pass for saved ones. The
// write calls reach the disk at once, while the set calls wait for save. Cases that depend on file
// permissions or the environment run in a child process, which reports back a string that is empty
// on success.
std::string readText(const std::string& path)
{
    const auto b = test::ReadBytes(path);
    return {b.begin(), b.end()};
}

void writeText(const std::string& path, const std::string& text) { test::WriteBytes(path, {text.begin(), text.end()}); }

TEST(ParseIniInteger, ReadsWhatTheProfileFunctionsRead)
{
    // Both $ and 0x introduce hexadecimal, which may fill all 32 bits: $FFFFFFFF is read as -1.
    // Decimal 2147483648 is one past the largest value and counts as no number. Blanks around a
    // number are ignored, but blanks or letters inside it are not. The smallest value is written
    // as a subtraction because 2147483648 does not fit an int literal.
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"2", 2},
        {" 42 ", 42},
        {"-50", -50},
        {"+7", 7},
        {"$1F", 31},
        {"0x10", 16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIniInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(IniFile, SectionsAndKeysIgnoreCaseAndOtherLinesStay)
{
    TempDir dir;
    const std::string path = dir.file("g.INI");
    // Mixes what a hand-edited file may hold: a comment, blanks around the equals sign, a quoted
    // value and CR-LF endings. Whatever is not written to must come through unchanged.
    writeText(path, "; kept comment\r\n"
                    "[MainForm]\r\n"
                    "left = 120\r\n"
                    "Top=\"140\"\r\n"
                    "\r\n"
                    "[Other]\r\n"
                    "Thing=yes\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger("mainform", "LEFT", 0), 120);
    EXPECT_EQ(ini.readInteger("MainForm", "Top", 0), 140);
    EXPECT_EQ(ini.readInteger("MainForm", "Missing", 9), 9);
    EXPECT_EQ(ini.readInteger("Other", "Thing", 9), 9) << "not an integer counts as missing";
    EXPECT_EQ(ini.readString("OTHER", "thing", ""), "yes");

    // Finds the existing line despite the different case. The line keeps its own spelling of the
    // key, left, but loses the blanks around the equals sign.
    ini.writeInteger("MAINFORM", "Left", 7);
    // A new key goes after the last key of its section, before the blank line that separates it
    // from [Other]. A new section goes to the end behind a blank line of its own.
    ini.writeInteger("MainForm", "Width", 3);
    ini.writeString("New", "Key", "v");
    // The file's CR-LF endings stay, and new lines take them too.
    EXPECT_EQ(readText(path), "; kept comment\r\n"
                              "[MainForm]\r\n"
                              "left=7\r\n"
                              "Top=\"140\"\r\n"
                              "Width=3\r\n"
                              "\r\n"
                              "[Other]\r\n"
                              "Thing=yes\r\n"
                              "\r\n"
                              "[New]\r\n"
                              "Key=v\r\n");
    EXPECT_EQ(IniFile(path).readInteger("mainform", "width", 0), 3);
    // Counts the folder's entries: only the settings file may be there after three writes.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file stays";
}

TEST(IniFile, MissingFileIsEmptyAndIsCreatedOnWrite)
{
    TempDir dir;
    IniFile ini(dir.file("new.INI"));
    EXPECT_EQ(ini.readInteger("Settings", "CanDo640x400", 0), 0);
    // No save call follows, yet the file is expected on disk right away.
    ini.writeInteger("Settings", "CanDo640x400", 2);
    EXPECT_EQ(readText(dir.file("new.INI")), "[Settings]\nCanDo640x400=2\n");
}

TEST(IniFile, UnwritableFileSaysUnableToWrite)
{
    TempDir dir;
    const std::string folder = dir.file("ro");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/g.INI";
    // Written before the modes are set, because the folder then refuses new files. The file's 0644
    // lets only its owner write, so neither replacing it nor writing into it is open to another
    // user.
    writeText(path, "[A]\nB=1\n");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(path.c_str(), 0644);
    ::chmod(folder.c_str(), 0555);
    // Permissions bind only a process that is not root, so the write has to happen in the child.
    const std::string result = test::RunInChild(
        [&]() -> std::string {
            IniFile ini(path);
            try {
                ini.writeInteger("A", "B", 2);
                return "no error";
            } catch (const IniWriteError& e) {
                return e.what() == "Unable to write to " + path ? "" : std::string("wrong text: ") + e.what();
            }
        },
        true);
    EXPECT_EQ(result, "");
    // A failed write must leave the old contents whole, not a shortened file.
    EXPECT_EQ(readText(path), "[A]\nB=1\n");
}

TEST(IniFile, WritableFileInReadOnlyFolderIsRewrittenInPlace)
{
    TempDir dir;
    const std::string folder = dir.file("ro");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/g.INI";
    // The file is then handed to kNobody, who may write into it but cannot create anything beside
    // it in the 0555 folder. A save through a temporary file and a rename is impossible there, so
    // the file has to be overwritten directly.
    writeText(path, "[A]\nB=1\n");
    ::chmod(dir.path().c_str(), 0755);
    ::chown(path.c_str(), test::kNobody, test::kNobody);
    ::chmod(folder.c_str(), 0555);
    const std::string result = test::RunInChild(
        [&]() -> std::string {
            IniFile ini(path);
            ini.writeInteger("A", "B", 2);
            return "";
        },
        true);
    EXPECT_EQ(result, "");
    EXPECT_EQ(readText(path), "[A]\nB=2\n");
}

TEST(ResolveCanDo640x400, TestsOnceAndStoresTheOutcome)
{
    // Stored 1 means no and 2 means yes; both are trusted without a test, even if the display
    // would now answer otherwise. Anything else, be it 0, 3, junk or no file, runs the test once
    // and stores 1 or 2.
    const struct {
        const char* stored;  // nullptr: no file
        bool displayCan;
        bool tested, can;
        const char* afterwards;
    } cases[] = {
        {nullptr, true, true, true, "2"}, {nullptr, false, true, false, "1"}, {"1", true, false, false, "1"},
        {"2", false, false, true, "2"},   {"0", true, true, true, "2"},       {"3", false, true, false, "1"},
        {"junk", true, true, true, "2"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.file("g.INI");
        if (c.stored)
            writeText(path, std::string("[Settings]\nCanDo640x400=") + c.stored + "\n");
        // Counts the callback's runs, so that tested is checked against what really happened.
        int calls = 0;
        const DisplayTestOutcome o = ResolveCanDo640x400(path, [&] {
            ++calls;
            return c.displayCan;
        });
        SCOPED_TRACE(c.stored ? c.stored : "no file");
        EXPECT_EQ(o.tested, c.tested);
        EXPECT_EQ(calls, c.tested ? 1 : 0);
        EXPECT_EQ(o.canDo640x400, c.can);
        EXPECT_FALSE(o.writeError.has_value());
        EXPECT_EQ(IniFile(path).readString("Settings", "CanDo640x400", ""), c.afterwards);
        // The next start does not test again.
        const DisplayTestOutcome again = ResolveCanDo640x400(path, [&] {
            ++calls;
            // Answers the opposite of the first time, so a repeated test would show up as a
            // changed result.
            return !c.displayCan;
        });
        EXPECT_FALSE(again.tested);
        EXPECT_EQ(again.canDo640x400, c.can);
    }
}

TEST(ResolveCanDo640x400, UnwritableSettingsStillGiveTheOutcome)
{
    // No folder can be created under /proc, not even by root, so saving fails for every user. The
    // display's answer must still be returned, with the failure reported beside it.
    const DisplayTestOutcome o = ResolveCanDo640x400("/proc/no-such-folder/g.INI", [] { return true; });
    EXPECT_TRUE(o.canDo640x400);
    // Asserted first because the text is dereferenced on the next line.
    ASSERT_TRUE(o.writeError.has_value());
    EXPECT_EQ(*o.writeError, "Unable to write to /proc/no-such-folder/g.INI");
    // A line break in the name is shown escaped, not as a second line.
    const DisplayTestOutcome odd = ResolveCanDo640x400("/proc/no-such-folder/a\nb.INI", [] { return true; });
    ASSERT_TRUE(odd.writeError.has_value());
    EXPECT_EQ(*odd.writeError, "Unable to write to /proc/no-such-folder/a\\nb.INI");
}

TEST(IniFileName, BesideTheProgramOnlyInItsBuildFolderOrAPortableCopy)
{
    TempDir dir;
    const std::string config = dir.file("config");
    const struct {
        const char* what;
        const char* exe;                 // under the test's folder
        std::vector<std::string> files;  // made before asking
        bool beside;
    } cases[] = {
        {"installed, even in a writable folder", "usr/bin/glimmerly", {}, false},
        {"build folder", "build/glimmerly", {"build/CMakeCache.txt"}, true},
        {"a folder below the build folder", "build/bin/glimmerly", {"build/CMakeCache.txt"}, true},
        {"portable copy: its settings file stands there", "stick/glimmerly", {"stick/glimmerly.INI"}, true},
        {"another program's settings do not count", "other/glimmerly", {"other/dunrik.INI"}, false},
    };
    for (const auto& c : cases) {
        // Only the folder is made. The program file itself never exists, so the choice rests on
        // the path and the files around it.
        std::filesystem::create_directories(FolderOf(dir.file(c.exe)));
        for (const std::string& f : c.files)
            WriteBytes(dir.file(f), {});
        const std::string exe = dir.file(c.exe);
        const std::string besideFolder = FolderOf(exe);
        // The child keeps the changed XDG_CONFIG_HOME out of the other tests.
        const std::string result = test::RunInChild(
            [&]() -> std::string {
                ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
                // An earlier case may have made this folder, which would upset the check that a
                // mere lookup creates nothing.
                std::filesystem::remove_all(config);
                const std::string folder = c.beside ? besideFolder : config + "/glimmerly";
                // Has to come before ProgramFilePath: looking up the settings name must not create
                // the folder, while asking for the picture's path must.
                const std::string ini = IniFileName(exe);
                if (ini != folder + "/glimmerly.INI")
                    return "settings at " + ini;
                // Left out for a folder beside the program, since that one exists already.
                if (!c.beside && std::filesystem::exists(folder))
                    return "looking the settings file up made its folder";
                // The generator's picture follows the settings file.
                const std::string gen = ProgramFilePath(exe, "Glimmerly_gen.bmp");
                if (gen != folder + "/Glimmerly_gen.bmp")
                    return "picture at " + gen;
                if (!std::filesystem::is_directory(folder))
                    return "folder not made";
                return "";
            },
            false);
        EXPECT_EQ(result, "") << c.what;
    }
    // The .exe ending is dropped from the settings name. The name lands in the build folder
    // because the CMakeCache.txt written by the cases above is still there.
    EXPECT_EQ(IniFileName(dir.file("build/glimmerly.exe")), dir.file("build/glimmerly.INI"));
}

TEST(IniFile, SetValuesReachTheFileOnlyWithSave)
{
    TempDir dir;
    const std::string path = dir.file("g.INI");
    IniFile ini(path);
    ini.setInteger("MainForm", "Left", 10);
    ini.setInteger("MainForm", "Top", 20);
    // Both values are held in memory only, so several can be changed and then written together.
    EXPECT_FALSE(std::filesystem::exists(path));
    ini.save();
    // A second object has to read the file, so the values cannot come from the first one's memory.
    const IniFile again(path);
    EXPECT_EQ(again.readInteger("MainForm", "Left", 0), 10);
    EXPECT_EQ(again.readInteger("MainForm", "Top", 0), 20);
}

}  // namespace
}  // namespace glimmerly
