// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli plymouth: killed at every write and at the folder's switch,
// a theme folder is always the old theme or the new one, whole; the names
// and files it refuses leave everything as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "fixtures/bmp_builder.h"
#include "fixtures/run_command.h"

namespace glimmerly {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStrace = "/usr/bin/strace";

using Files = std::map<std::string, std::vector<std::uint8_t>>;

Files FilesIn(const std::string& folder)
{
    Files files;
    if (!fs::exists(folder))
        return files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = test::ReadBytes(e.path().string());
    return files;
}

// A logo whose last four entries cycle in a band of ten rows, the rest still.
test::BitmapLayout BandedLogo(int seed)
{
    test::BitmapLayout spec;
    spec.clrImportant = 252;
    spec.pixel = [seed](int x, int y) -> std::uint8_t {
        if (y >= 100 && y < 110)
            return static_cast<std::uint8_t>(252 + (x + seed) % 4);
        return static_cast<std::uint8_t>((x * seed + y) % 200);
    };
    return spec;
}

test::CommandResult Plymouth(const std::vector<std::string>& prefix, const std::string& logo, const std::string& dir)
{
    std::vector<std::string> argv = prefix;
    argv.insert(argv.end(), {test::CliPath(), "plymouth", logo, dir, "--name", "boot", "--shape", "4:3"});
    return test::RunCommand(argv);
}

TEST(PlymouthCli, KilledAtAnyWriteTheThemeIsTheOldOneOrTheNewOneWhole)
{
    if (!test::HaveProgram(kStrace))
        GTEST_SKIP() << "needs " << kStrace;
    test::TempDir sources;
    const std::string oldLogo = sources.file("old.sys");
    const std::string newLogo = sources.file("new.sys");
    test::WriteBmp(oldLogo, BandedLogo(3));
    test::WriteBmp(newLogo, BandedLogo(5));
    ASSERT_EQ(Plymouth({}, oldLogo, sources.file("old")).exitCode, 0);
    ASSERT_EQ(Plymouth({}, newLogo, sources.file("new")).exitCode, 0);
    const Files oldTheme = FilesIn(sources.file("old/boot"));
    const Files newTheme = FilesIn(sources.file("new/boot"));
    ASSERT_NE(oldTheme, newTheme);

    // Each call that changes the folder, in turn: the files' writes, then the
    // switch and the old folder's removal.
    for (const std::string call : {"write", "renameat2", "unlinkat", "rmdir"}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(call + " " + std::to_string(n));
            test::TempDir dir;
            ASSERT_EQ(Plymouth({}, oldLogo, dir.path()).exitCode, 0);
            // (LeakSanitizer's own tracing at exit cannot work under strace,
            // so a sanitizer build's run would never end well.)
            const auto result =
                Plymouth({"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", kStrace, "-f", "-qq", "-o", "/dev/null", "-e",
                          "trace=" + call, "-e", "inject=" + call + ":signal=KILL:when=" + std::to_string(n)},
                         newLogo, dir.path());
            const Files now = FilesIn(dir.file("boot"));
            EXPECT_TRUE(now == oldTheme || now == newTheme) << now.size() << " files";
            const bool finished = result.exitCode == 0;
            if (finished) {
                // Every file written is a write that was cut short once; and
                // each of the other calls happens at least once.
                EXPECT_GT(n, call == "write" ? static_cast<int>(newTheme.size()) : 1);
                EXPECT_EQ(now, newTheme);
                // Only the theme's own folder is left, nothing half made.
                EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"boot"});
                break;
            }
            ASSERT_LT(n, 500) << "never finished";
        }
    }
}

TEST(PlymouthCli, RefusalsLeaveTheFolderAsItWas)
{
    test::TempDir dir;
    const std::string logo = dir.file("logo.sys");
    test::WriteBmp(logo, BandedLogo(3));
    test::WriteBytes(dir.file("not-a-logo.sys"), {'x'});
    fs::create_directories(dir.file("out/mine"));
    test::WriteBytes(dir.file("out/mine/notes.txt"), {'h', 'i'});
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"a name with a slash", {logo, "@out", "--name", "a/b"}, 2, "a theme name is"},
        {"a name read as an option", {logo, "@out", "--name", "-r"}, 2, "a theme name is"},
        {"a folder of that name that is no theme", {logo, "@out", "--name", "mine"}, 1, "no theme made by Glimmerly"},
        {"a logo that is none", {"@not-a-logo.sys", "@out"}, 1, "not a Win95 animated logo"},
        {"a wait screen that is none", {logo, "@out", "--wait", "@not-a-logo.sys"}, 1, "320x400 256-color"},
        {"--root without --install", {logo, "@out", "--root", "@root"}, 2, "go with --install"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv = {test::CliPath(), "plymouth"};
        for (const std::string& a : c.arguments)
            argv.push_back(a[0] == '@' ? dir.file(a.substr(1)) : a);
        const auto result = test::RunCommand(argv);
        EXPECT_EQ(result.exitCode, c.status) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(test::NamesIn(dir.file("out")), std::vector<std::string>{"mine"});
        EXPECT_EQ(test::NamesIn(dir.file("out/mine")), std::vector<std::string>{"notes.txt"});
        EXPECT_FALSE(fs::exists(dir.file("root")));
    }
}

}  // namespace
}  // namespace glimmerly
