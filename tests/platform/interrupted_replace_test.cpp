// SPDX-License-Identifier: GPL-3.0-or-later
// ReplaceFile stopped half way: by SIGTERM, SIGINT or SIGHUP (raised in the
// writer, or sent by another process while the writer waits), by SIGKILL,
// and by a file size limit. Afterwards neither folder holds a file it did
// not hold before, and the old target is byte for byte as it was; a file
// size limit says "Disk full" about the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "platform/io_error.h"
#include "platform/replace_file.h"
#include "platform/temporary_file_guard.h"
#include "platform/test_seams.h"

namespace glimmerly {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A source folder (with the user's own "pic_temp.BMP", so the named way
// must take a variant) and a target folder with the old target.
struct Folders {
    test::TempDir dir;
    std::string sourceFolder = dir.file("pics");
    std::string targetFolder = dir.file("out");
    std::string source = sourceFolder + "/pic.bmp";
    std::string target = targetFolder + "/logo.bmp";
    Folders()
    {
        fs::create_directory(sourceFolder);
        fs::create_directory(targetFolder);
        test::WriteBytes(source, Bytes("source"));
        test::WriteBytes(sourceFolder + "/pic_temp.BMP", Bytes("the user's own"));
        test::WriteBytes(target, Bytes("the old target"));
    }
    std::vector<std::string> before = {"pic.bmp", "pic_temp.BMP"};
};

void ExpectNothingChanged(const Folders& f)
{
    EXPECT_EQ(test::NamesIn(f.sourceFolder), f.before);
    EXPECT_EQ(test::NamesIn(f.targetFolder), std::vector<std::string>{"logo.bmp"});
    EXPECT_EQ(ReadBytes(f.target), Bytes("the old target"));
    EXPECT_EQ(ReadBytes(f.sourceFolder + "/pic_temp.BMP"), Bytes("the user's own"));
}

struct SignalCase {
    bool unnamed;
    int signal;
};

std::string Describe(const SignalCase& c)
{
    return std::string(c.unnamed ? "Unnamed" : "Named") + "_" + sigabbrev_np(c.signal);
}

// Waits for the signal the test sends to end the program. Should it never come, the alarm
// ends the program after all, and the test sees the wrong signal.
void WaitForTheEnd()
{
    ::alarm(30);
    for (;;)
        ::pause();
}

class Interrupted : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Interrupted, ASignalInTheWriterLeavesNoFile)
{
    const SignalCase c = GetParam();
    Folders f;
    const test::ChildEnd end = test::RunChildToEnd([&]() -> std::string {
        AllowUnnamedTemporaryFiles(c.unnamed);
        ReplaceFile(TempFileName(f.source), f.target, [&](OutputFile& out) {
            out.write(std::vector<std::uint8_t>(100000, 'n'));
            out.sync();  // the half file is really on the disk
            ::raise(c.signal);
        });
        return "the signal did not end the program";
    });
    EXPECT_EQ(end.signal, c.signal) << end.said;
    ExpectNothingChanged(f);
}

TEST_P(Interrupted, ASignalFromOutsideWhileTheWriterWaitsLeavesNoFile)
{
    const SignalCase c = GetParam();
    Folders f;
    const test::ChildEnd end = test::RunChildToEnd(
        [&]() -> std::string {
            AllowUnnamedTemporaryFiles(c.unnamed);
            ReplaceFile(TempFileName(f.source), f.target, [&](OutputFile& out) {
                out.write(std::vector<std::uint8_t>(5000, 'n'));
                out.sync();
                test::ReadyForParent();
                WaitForTheEnd();
            });
            return "the signal did not come";
        },
        0, [&](int pid) { ::kill(pid, c.signal); });
    EXPECT_EQ(end.signal, c.signal) << end.said;
    ExpectNothingChanged(f);
}

int namingSignal = 0;
void RaiseOnceNamed(bool made)
{
    if (made)
        ::raise(namingSignal);
}

// The signal comes the moment the file has its name, before the program
// could note it anywhere.
TEST_P(Interrupted, ASignalWhileTheFileIsNamedLeavesNoFile)
{
    const SignalCase c = GetParam();
    Folders f;
    const test::ChildEnd end = test::RunChildToEnd([&]() -> std::string {
        AllowUnnamedTemporaryFiles(c.unnamed);
        namingSignal = c.signal;
        SetNamingHookForTests(RaiseOnceNamed);
        ReplaceFile(TempFileName(f.source), f.target,
                    [&](OutputFile& out) { out.write(std::vector<std::uint8_t>(5000, 'n')); });
        return "the signal did not end the program";
    });
    EXPECT_EQ(end.signal, c.signal) << end.said;
    ExpectNothingChanged(f);
}

pthread_t otherThread;
std::atomic<pid_t> otherThreadId{0};

// Whether the thread `tid` of this process sleeps in nanosleep: the
// handler's wait for a file being named. Before the signal the other thread
// waits in a read instead.
bool InTheHandlersWait(pid_t tid)
{
    std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return syscall >> number && (number == SYS_clock_nanosleep || number == SYS_nanosleep);
}

void SignalTheOtherThreadOnceNamed(bool made)
{
    if (!made)
        return;
    ::pthread_kill(otherThread, namingSignal);
    // The other thread's handler must be waiting for the name to be noted
    // before it is: the moment this test is about.
    for (int waited = 0; !InTheHandlersWait(otherThreadId.load()) && waited < 30000; ++waited)
        ::usleep(1000);
}

// In a program with several threads a signal sent to it may be handled by
// any of them, also while the writer's thread is naming the file.
TEST_P(Interrupted, ASignalInAnotherThreadWhileTheFileIsNamedLeavesNoFile)
{
    const SignalCase c = GetParam();
    Folders f;
    const test::ChildEnd end = test::RunChildToEnd([&]() -> std::string {
        AllowUnnamedTemporaryFiles(c.unnamed);
        namingSignal = c.signal;
        // The other thread waits in a read until the writer is done.
        int done[2];
        if (::pipe(done) != 0)
            return "no pipe";
        std::thread other([&] {
            otherThreadId = static_cast<pid_t>(::syscall(SYS_gettid));
            char byte;
            while (::read(done[0], &byte, 1) < 0) {
            }
        });
        while (otherThreadId.load() == 0)
            std::this_thread::yield();
        otherThread = other.native_handle();
        SetNamingHookForTests(SignalTheOtherThreadOnceNamed);
        ReplaceFile(TempFileName(f.source), f.target,
                    [&](OutputFile& out) { out.write(std::vector<std::uint8_t>(5000, 'n')); });
        ::close(done[1]);
        other.join();
        return "the signal did not end the program";
    });
    EXPECT_EQ(end.signal, c.signal) << end.said;
    ExpectNothingChanged(f);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(SignalCase{true, SIGTERM}, SignalCase{true, SIGINT},
                                           SignalCase{true, SIGHUP}, SignalCase{false, SIGTERM},
                                           SignalCase{false, SIGINT}, SignalCase{false, SIGHUP}),
                         [](const auto& testCase) { return Describe(testCase.param); });

// Nothing can run on SIGKILL (or a power cut): only a file that never had
// a name leaves nothing behind.
TEST(Interrupted, SigkillLeavesNoNamedHalfFile)
{
    Folders f;
    const test::ChildEnd end = test::RunChildToEnd([&]() -> std::string {
        ReplaceFile(TempFileName(f.source), f.target, [&](OutputFile& out) {
            out.write(std::vector<std::uint8_t>(100000, 'n'));
            out.sync();
            ::raise(SIGKILL);
        });
        return "still alive";
    });
    EXPECT_EQ(end.signal, SIGKILL) << end.said;
    ExpectNothingChanged(f);
}

TEST(Interrupted, AnIgnoredSignalStaysIgnored)
{
    Folders f;
    const test::ChildEnd end = test::RunChildToEnd([&]() -> std::string {
        std::signal(SIGHUP, SIG_IGN);  // as under nohup
        AllowUnnamedTemporaryFiles(false);
        ReplaceFile(TempFileName(f.source), f.target, [&](OutputFile& out) {
            ::raise(SIGHUP);
            out.write(Bytes("new"));
        });
        return "";
    });
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.said, "");
    EXPECT_EQ(ReadBytes(f.target), Bytes("new"));
    EXPECT_EQ(test::NamesIn(f.sourceFolder), f.before);
}

// Under `ulimit -f` a write past the limit would send SIGXFSZ and end the
// program without a word; it must be the "Disk full" of any full disk,
// told about the target.
TEST(Interrupted, FileSizeLimitIsDiskFullAboutTheTarget)
{
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        Folders f;
        const test::ChildEnd end = test::RunChildToEnd(
            [&]() -> std::string {
                AllowUnnamedTemporaryFiles(unnamed);
                try {
                    ReplaceFile(TempFileName(f.source), f.target,
                                [](OutputFile& out) { out.write(std::vector<std::uint8_t>(200000, 'n')); });
                    return "no error";
                } catch (const IoError& e) {
                    return std::string(e.what()) + " | " + e.path();
                }
            },
            65536);
        EXPECT_EQ(end.signal, 0);
        EXPECT_EQ(end.said, "Disk full | " + f.target);
        ExpectNothingChanged(f);
    }
}

}  // namespace
}  // namespace glimmerly
