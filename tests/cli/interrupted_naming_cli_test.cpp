// SPDX-License-Identifier: GPL-3.0-or-later
// Every writer stopped by SIGTERM, SIGINT or SIGHUP in the moment its new
// file gets a name: glimmerly-cli run under strace, which delivers the
// signal on the very call that names the file; the settings file through
// the naming hook, in a child. Afterwards the folder holds what it held
// before and the old target is byte for byte as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "fixtures/pictures.h"
#include "fixtures/run_command.h"
#include "platform/temporary_file_guard.h"
#include "platform/test_seams.h"
#include "settings/ini_file.h"

namespace glimmerly {
namespace {

namespace fs = std::filesystem;

// Runs each kWriters row once per signal in a fresh folder: MakeSources fills it, the old target
// is written, NamesIn records the listing, and only then does the tool start under strace. The
// trace is checked as well, since an unchanged folder proves nothing unless the name was made and
// the signal ended the tool. The settings test has no command to run, so RunChildToEnd hosts the
// write, and RaiseOnceNamed, reading namingSignal, takes strace's part. Both tests compare names
// as well as bytes, so a leftover temporary file fails them even when the target is intact.
constexpr const char* kStrace = "/usr/bin/strace";

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

test::BitmapLayout Sized(std::int32_t w, std::int32_t h)
{
    test::BitmapLayout spec;
    spec.width = w;
    spec.height = h;
    spec.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x / 3 + y) % 40); };
    return spec;
}

// The sources every writer reads, made once per folder; the logo by the
// tool itself.
void MakeSources(const test::TempDir& dir)
{
    test::WriteBmp(dir.file("big.bmp"), Sized(640, 480));
    test::WriteBmp(dir.file("small.bmp"), Sized(200, 150));
    test::WriteBmp(dir.file("full.bmp"), Sized(320, 400));
    test::WritePng(dir.file("photo.png"), test::GradientPicture(64, 48));
    // The Animate and Frame rows read this logo.SYS. The run goes without strace, so no signal
    // meets it.
    const test::CommandResult merge =
        test::RunCommand({test::CliPath(), "merge", dir.file("full.bmp"), dir.file("logo.SYS")});
    ASSERT_EQ(merge.exitCode, 0) << merge.err;
}

struct Writer {
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for the folder
    const char* target;
    // Built from the source's name, big.bmp giving big_temp.BMP, except in the Generate and Import
    // rows, where the target out.bmp gives out_temp.BMP.
    const char* temporaryName;  // what the naming call names
};

const Writer kWriters[] = {
    {"Tile", {"tile", "@/big.bmp"}, "out.bmp", "big_temp.BMP"},
    {"Center", {"center", "@/small.bmp"}, "out.bmp", "small_temp.BMP"},
    {"Reduce", {"reduce", "@/full.bmp", "--colors", "16"}, "out.bmp", "full_temp.BMP"},
    {"Merge", {"merge", "@/full.bmp"}, "out.SYS", "full_temp.SYS"},
    {"Generate", {"generate"}, "out.bmp", "out_temp.BMP"},
    {"Import", {"import", "@/photo.png"}, "out.bmp", "out_temp.BMP"},
    {"Animate", {"animate", "@/logo.SYS"}, "out.gif", "logo_temp.GIF"},
    {"Frame", {"frame", "@/logo.SYS", "3"}, "out.png", "logo_temp.PNG"},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
// struct's raw bytes.
void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

class InterruptedNaming : public ::testing::TestWithParam<Writer> {};

TEST_P(InterruptedNaming, LeavesNothingButTheOldTarget)
{
    if (!test::HaveProgram(kStrace))
        GTEST_SKIP() << "needs " << kStrace;
    const Writer& w = GetParam();
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(sig));
        test::TempDir dir;
        MakeSources(dir);
        const std::string target = dir.file(w.target);
        test::WriteBytes(target, Bytes("the old target"));
        const std::vector<std::string> before = test::NamesIn(dir.path());

        const std::string trace = dir.path() + ".trace";
        std::vector<std::string> argv = {
            kStrace,        "-f",  "-qq",
            "-o",           trace, "-e",
            "trace=linkat", "-e",  std::string("inject=linkat:signal=") + sigabbrev_np(sig),
            test::CliPath()};
        for (const std::string& a : w.arguments)
            argv.push_back(a[0] == '@' ? dir.path() + a.substr(1) : a);
        argv.push_back(target);
        test::RunCommand(argv);

        const std::string traced = ReadText(trace);
        fs::remove(trace);
        // The naming call went through and the signal came on it.
        EXPECT_NE(traced.find(std::string("\"") + dir.file(w.temporaryName) + "\", AT_SYMLINK_FOLLOW) = 0"),
                  std::string::npos)
            << traced;
        EXPECT_NE(traced.find(std::string("killed by SIG") + sigabbrev_np(sig)), std::string::npos) << traced;
        EXPECT_EQ(test::NamesIn(dir.path()), before);
        EXPECT_EQ(test::ReadBytes(target), Bytes("the old target"));
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, InterruptedNaming, ::testing::ValuesIn(kWriters),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// classic names three files in turn (the picture, the band, the logo),
// each beside the logo; stopped at any of them, it leaves neither the
// bitmaps it made on its way nor a half logo.
TEST(InterruptedNaming, ClassicStoppedAtEachNamingLeavesNothingButTheOldTarget)
{
    if (!test::HaveProgram(kStrace))
        GTEST_SKIP() << "needs " << kStrace;
    const char* named[] = {"out_picture_temp_temp.BMP", "out_band_temp_temp.BMP", "out_band_temp_temp.SYS"};
    for (int when = 1; when <= 3; ++when)
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(sigabbrev_np(sig)) + " at naming " + std::to_string(when));
            test::TempDir dir;
            test::WritePng(dir.file("photo.png"), test::GradientPicture(64, 48));
            const std::string target = dir.file("out.SYS");
            test::WriteBytes(target, Bytes("the old target"));
            const std::vector<std::string> before = test::NamesIn(dir.path());
            const std::string trace = dir.path() + ".trace";
            test::RunCommand(
                {kStrace, "-f", "-qq", "-o", trace, "-e", "trace=linkat", "-e",
                 std::string("inject=linkat:signal=") + sigabbrev_np(sig) + ":when=" + std::to_string(when),
                 test::CliPath(), "classic", dir.file("photo.png"), target});
            const std::string traced = ReadText(trace);
            fs::remove(trace);
            EXPECT_NE(traced.find(std::string("\"") + dir.file(named[when - 1]) + "\", AT_SYMLINK_FOLLOW) = 0"),
                      std::string::npos)
                << traced;
            EXPECT_NE(traced.find(std::string("killed by SIG") + sigabbrev_np(sig)), std::string::npos) << traced;
            EXPECT_EQ(test::NamesIn(dir.path()), before);
            EXPECT_EQ(test::ReadBytes(target), Bytes("the old target"));
        }
}

// classic killed outright at each call that changes a file, one run per
// call (its pwrites, the namings of its files, their removal): the target
// is the old file or the whole new logo, never part of one.
TEST(InterruptedNaming, ClassicKilledAtEachWriteLeavesTheOldTargetOrTheNewLogo)
{
    if (!test::HaveProgram(kStrace))
        GTEST_SKIP() << "needs " << kStrace;
    test::TempDir sources;
    test::WritePng(sources.file("photo.png"), test::GradientPicture(64, 48));
    const std::string finished = sources.file("finished.SYS");
    ASSERT_EQ(test::RunCommand({test::CliPath(), "classic", sources.file("photo.png"), finished}).exitCode, 0);
    const std::vector<std::uint8_t> newLogo = test::ReadBytes(finished);
    for (const std::string call : {"pwrite64", "linkat", "rename", "unlink"}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(call + " " + std::to_string(n));
            test::TempDir dir;
            const std::string target = dir.file("out.SYS");
            test::WriteBytes(target, Bytes("the old target"));
            // (LeakSanitizer's own tracing at exit cannot work under strace.)
            const auto result = test::RunCommand({"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", kStrace, "-f", "-qq",
                                                  "-o", "/dev/null", "-e", "trace=" + call, "-e",
                                                  "inject=" + call + ":signal=KILL:when=" + std::to_string(n),
                                                  test::CliPath(), "classic", sources.file("photo.png"), target});
            const std::vector<std::uint8_t> now = test::ReadBytes(target);
            EXPECT_TRUE(now == Bytes("the old target") || now == newLogo) << now.size() << " bytes";
            if (result.exitCode == 0) {
                EXPECT_EQ(now, newLogo);
                // Each call is made (the picture, the band and the logo are
                // each written), so each was cut short at least once.
                EXPECT_GT(n, call == "pwrite64" ? 3 : 1);
                break;
            }
            ASSERT_LT(n, 500) << "never finished";
        }
    }
}

// The hook is handed only a bool, so the signal to raise reaches it through this global, set
// before the hook is installed.
int namingSignal = 0;
void RaiseOnceNamed(bool made)
{
    if (made)
        ::raise(namingSignal);
}

TEST(InterruptedNaming, TheSettingsFileLeavesNothingButTheOldFile)
{
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(sig));
        test::TempDir dir;
        const std::string path = dir.file("glimmerly.ini");
        const std::string old = "[MainForm]\nLeft=10\n";
        test::WriteBytes(path, Bytes(old));
        const test::ChildEnd end = test::RunChildToEnd([&]() -> std::string {
            IniFile ini(path);
            namingSignal = sig;
            SetNamingHookForTests(RaiseOnceNamed);
            ini.writeInteger("MainForm", "Left", 20);
            return "the signal did not end the program";
        });
        EXPECT_EQ(end.signal, sig) << end.said;
        EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"glimmerly.ini"});
        EXPECT_EQ(test::ReadBytes(path), Bytes(old));
    }
}

}  // namespace
}  // namespace glimmerly
