// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file changes only where a setting changes: line endings
// (CR-LF, LF, CR, mixed), a UTF-8 byte-order mark and a missing final
// newline come back as they were, byte for byte; and a settings file that
// is no regular file, or far too large, is left alone without a hang.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "settings/ini_file.h"
#include "settings/settings.h"

namespace glimmerly {
namespace {

std::string ReadText(const std::string& path)
{
    const auto b = test::ReadBytes(path);
    return {b.begin(), b.end()};
}

void WriteText(const std::string& path, const std::string& text) { test::WriteBytes(path, {text.begin(), text.end()}); }

TEST(IniFile, WritesBackTheBytesItReadExceptTheSettingItChanged)
{
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* what;
        std::string before;
        const char *section, *key, *value;
        std::string after;
    } cases[] = {
        {"CR-LF", "[A]\r\nB=1\r\n", "A", "B", "2", "[A]\r\nB=2\r\n"},
        {"CR-LF, a new key", "[A]\r\nB=1\r\n\r\n[Z]\r\n", "A", "C", "3", "[A]\r\nB=1\r\nC=3\r\n\r\n[Z]\r\n"},
        {"CR only", "[A]\rB=1\rC=x\r", "A", "B", "2", "[A]\rB=2\rC=x\r"},
        {"CR only, a new key", "[A]\rB=1\r", "A", "C", "3", "[A]\rB=1\rC=3\r"},
        {"LF, no final newline", "[A]\nB=1", "A", "C", "3", "[A]\nB=1\nC=3"},
        {"LF, no final newline, changed", "[A]\nB=1", "A", "B", "22", "[A]\nB=22"},
        {"CR-LF, no final newline, new section", "[A]\r\nB=1", "N", "K", "v", "[A]\r\nB=1\r\n\r\n[N]\r\nK=v"},
        {"byte-order mark", bom + "[MainForm]\nLeft=5\n", "MainForm", "Left", "6", bom + "[MainForm]\nLeft=6\n"},
        {"byte-order mark alone", bom, "S", "K", "1", bom + "[S]\nK=1\n"},
        {"mixed endings", "[A]\r\nB=1\nC=2\r", "A", "C", "3", "[A]\r\nB=1\nC=3\r"},
        {"mixed endings, a new key takes the first", "[A]\r\nB=1\nC=2\r", "A", "D", "4", "[A]\r\nB=1\nC=2\rD=4\r\n"},
        {"other lines byte for byte", "; c  \t\r\n[A]\r\n  B = 1  \r\n#x\r\n", "A", "X", "1",
         "; c  \t\r\n[A]\r\n  B = 1  \r\n#x\r\nX=1\r\n"},
        {"empty file", "", "S", "K", "1", "[S]\nK=1\n"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("g.INI");
        WriteText(path, c.before);
        IniFile ini(path);
        ini.writeString(c.section, c.key, c.value);
        EXPECT_EQ(ReadText(path), c.after);
        EXPECT_EQ(IniFile(path).readString(c.section, c.key, "?"), c.value);
    }
}

// Where a line added with one file's line ending meets another line's
// ending, a CR and an LF come to stand side by side: they still end two
// lines, so that later changes in the same session land where they did.
TEST(IniFile, SeveralChangesInOneSessionKeepTheLinesTheyMade)
{
    const struct {
        std::string before;
        std::vector<std::array<const char*, 3>> changes;  // section, key, value
        std::string after;
    } cases[] = {
        {"\n[A]\r", {{"N", "K", "2"}, {"A", "K", "2"}}, "\n[A]\rK=2\n\n[N]\nK=2\n"},
        {"\r[A]\n\n", {{"A", "K", "2"}, {"A", "L", "2"}}, "\r[A]\nK=2\rL=2\r\n"},
        {"\r[A]\r\n\n", {{"A", "L", "2"}, {"A", "K", "2"}}, "\r[A]\r\nL=2\rK=2\r\n"},
        {"x\r[A]\n\n", {{"A", "K", "2"}, {"N", "K", "2"}}, "x\r[A]\nK=2\r\n[N]\rK=2\r"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const std::string path = dir.file("g.INI");
        WriteText(path, c.before);
        IniFile ini(path);
        for (const auto& [section, key, value] : c.changes)
            ini.setString(section, key, value);
        EXPECT_EQ(ini.text(), c.after);
        for (const auto& [section, key, value] : c.changes)
            EXPECT_EQ(ini.readString(section, key, "?"), value) << section << "/" << key;
    }
}

TEST(IniFile, ReadsCrLfAndCrAndLfAlikeAndSeesPastAByteOrderMark)
{
    test::TempDir dir;
    for (const std::string end : {"\r\n", "\n", "\r"})
        for (const std::string start : {"", "\xEF\xBB\xBF"}) {
            SCOPED_TRACE(testing::PrintToString(start + end));
            WriteText(dir.file("g.INI"), start + "[MainForm]" + end + "Left=5" + end + "[GenForm]" + end + "Top=7");
            const IniFile ini(dir.file("g.INI"));
            EXPECT_EQ(ini.readInteger("MainForm", "Left", 0), 5);
            EXPECT_EQ(ini.readInteger("GenForm", "Top", 0), 7);
            EXPECT_EQ(ini.readInteger("MainForm", "Top", 0), 0);
        }
}

// What the start-up's display test makes of a settings file, from a child
// under an alarm: a FIFO or /dev/zero must neither hang nor grow.
std::string StartWith(const std::string& iniPath)
{
    return test::RunInChild(
        [&]() -> std::string {
            ::alarm(5);
            const DisplayTestOutcome outcome = ResolveCanDo640x400(iniPath, [] { return true; });
            if (!outcome.tested || !outcome.canDo640x400)
                return "did not start with the defaults";
            return outcome.writeError.value_or("no report");
        },
        false);
}

TEST(IniFile, ASettingsFileThatIsNoRegularFileIsLeftAloneAndReported)
{
    test::TempDir dir;
    const std::string fifo = dir.file("fifo.INI");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string zero = dir.file("zero.INI");
    std::filesystem::create_symlink("/dev/zero", zero);

    EXPECT_EQ(StartWith(fifo),
              fifo + " is a FIFO, not a regular file. Glimmerly starts with its default settings and leaves it alone.");
    EXPECT_EQ(StartWith(zero),
              zero +
                  " is a device, not a regular file. Glimmerly starts with its default settings and leaves it alone.");
    struct stat st {};
    ASSERT_EQ(::lstat(zero.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link to /dev/zero is still a link";
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(IniFile, ASettingsFileOfSeveralMegabytesIsLeftAloneAndReported)
{
    test::TempDir dir;
    const std::string path = dir.file("big.INI");
    std::string big = "[Settings]\nCanDo640x400=2\n";
    big.resize(static_cast<std::size_t>(kMaxSettingsFileBytes) + 1, ';');
    WriteText(path, big);

    EXPECT_EQ(StartWith(path), path + " is larger than 4 MB, too large for a settings file. Glimmerly starts with its "
                                      "default settings and leaves the file alone.");
    EXPECT_EQ(ReadText(path), big);

    // At the bound itself it is still a settings file.
    big.resize(static_cast<std::size_t>(kMaxSettingsFileBytes));
    WriteText(path, big);
    EXPECT_EQ(IniFile(path).readInteger("Settings", "CanDo640x400", 0), 2);
    EXPECT_FALSE(IniFile(path).problem().has_value());
}

}  // namespace
}  // namespace glimmerly
