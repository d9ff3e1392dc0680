// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli install and uninstall killed at every system call that
// changes a file (every write, flush, rename and removal, its own and those
// of each mtools it starts, counted in the order they are made), one run
// per call: with SIGKILL the next run on the image finds the journal and
// puts the image back; with SIGTERM the program finishes or undoes the
// change before it ends. Either way the image is then as it was before or
// as it is after the change, never anything in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "diskimage/fat_volume.h"
#include "diskimage/install_journal.h"
#include "diskimage/journal_format.h"
#include "fixtures/bmp_builder.h"
#include "fixtures/disk_images.h"
#include "fixtures/run_command.h"

extern char** environ;

namespace glimmerly::test {
namespace {

struct KilledRun {
    int exitCode = -1;  // -1: ended by a signal
    int signal = 0;
    std::uint64_t calls = 0;  // the calls counted, up to the kill
    std::string out;
    std::string err;
};

// The system calls that change a file: writes, flushes, renames, removals.
bool ChangesAFile(std::uint64_t nr)
{
    switch (nr) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_pwritev2:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_sync_file_range:
    case SYS_rename:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_unlink:
    case SYS_unlinkat:
    case SYS_ftruncate:
    case SYS_truncate:
        return true;
    default:
        return false;
    }
}

// Runs glimmerly-cli with `args` in a process group of its own, traced
// (ptrace) with every process it starts, and counts the calls that change a
// file in the order they are made. Just as call number `killAt` is about to
// be made, `signal` goes to the whole group: SIGKILL stops everything
// before that call; any other signal is delivered and the call goes ahead.
// With `killAt` 0 it only counts.
KilledRun RunCliKilledAt(const std::string& folder, const std::vector<std::string>& args, std::uint64_t killAt,
                         int signal)
{
    const std::string outPath = folder + "/run.out";
    const std::string errPath = folder + "/run.err";
    std::vector<std::string> env;
    std::string asan = "detect_leaks=0";  // LeakSanitizer's own tracing cannot work under ours
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("ASAN_OPTIONS="))
            asan = entry.substr(13) + ":" + asan;
        else
            env.push_back(entry);
    }
    env.push_back("ASAN_OPTIONS=" + asan);
    std::vector<std::string> argv = {CliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv, cenv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (std::string& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);

    const pid_t leader = ::fork();
    if (leader == 0) {
        ::setpgid(0, 0);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        ::execve(cargv[0], cargv.data(), cenv.data());
        ::_exit(127);
    }
    ::setpgid(leader, leader);
    KilledRun run;
    int status = 0;
    ::waitpid(leader, &status, 0);  // stopped before exec
    ::ptrace(PTRACE_SETOPTIONS, leader, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE |
                 PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_SYSCALL, leader, nullptr, nullptr);
    bool killed = false;
    for (;;) {
        const pid_t pid = ::waitpid(-1, &status, __WALL);
        if (pid < 0)
            break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (pid == leader) {
                if (WIFEXITED(status))
                    run.exitCode = WEXITSTATUS(status);
                else
                    run.signal = WTERMSIG(status);
            }
            continue;
        }
        if (!WIFSTOPPED(status))
            continue;
        int deliver = 0;
        const int stop = WSTOPSIG(status);
        if (stop == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) > 0 &&
                info.op == PTRACE_SYSCALL_INFO_ENTRY && ChangesAFile(info.entry.nr) && !killed) {
                ++run.calls;
                if (killAt != 0 && run.calls == killAt) {
                    killed = true;
                    ::kill(-leader, signal);
                    if (signal == SIGKILL)
                        continue;  // the call is never made
                }
            }
        } else if (stop == SIGTRAP || (status >> 16) != 0) {
            // fork, clone, exec events: the new process is traced already
        } else if (stop == SIGSTOP) {
            // a new process's first stop
        } else {
            deliver = stop;
        }
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
    }
    const auto out = ReadBytes(outPath), err = ReadBytes(errPath);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
}

using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// The root folder holds exactly `files` (with README.TXT and SUB), each with its bytes.
std::string Holds(const TestVolume& volume, const Files& files)
{
    std::vector<std::string> wanted = {"README.TXT", "SUB"};
    for (const auto& f : files)
        wanted.push_back(f.first);
    std::vector<std::string> names = RootNames(volume);
    for (std::string& n : names)
        if (!n.empty() && n.back() == '/')
            n.pop_back();  // mdir marks a folder so
    std::sort(wanted.begin(), wanted.end());
    std::sort(names.begin(), names.end());
    if (names != wanted) {
        std::string listed;
        for (const std::string& n : names)
            listed += n + " ";
        return "the root folder lists " + listed;
    }
    for (const auto& [name, bytes] : files)
        if (GetFile(volume, name) != bytes)
            return name + " holds other bytes";
    return "";
}

struct InterruptedCase {
    const char* label;
    int fatBits;
    bool uninstall;
    int signal;
};

void PrintTo(const InterruptedCase& c, std::ostream* os) { *os << c.label; }

class InterruptedChange : public ::testing::TestWithParam<InterruptedCase> {};

struct Story {
    InterruptedCase what;
    TestVolume original;
    std::vector<std::uint8_t> originalBytes;
    std::ptrdiff_t bookkeepingEnd = 0;
    std::string newLogo;
    std::vector<std::uint8_t> newBytes, readme, inner;
    Files before, after;
};

std::vector<std::string> ChangeArgs(const Story& story, const std::string& work)
{
    if (story.what.uninstall)
        return {"uninstall", work};
    return {"install", story.newLogo, work};
}

// One run killed at call `n` and what the image is afterwards: "" when all
// is well, else the first thing that is not.
std::string KilledAt(const Story& story, const std::string& folder, std::uint64_t n)
{
    const std::string at = "killed at call " + std::to_string(n) + ": ";
    const std::string work = folder + "/work.img";
    std::filesystem::remove(work);
    const TestVolume volume = CopyImage(story.original, work);
    const std::string journal = JournalPathFor(work);
    const int signal = story.what.signal;
    const KilledRun killed = RunCliKilledAt(folder, ChangeArgs(story, work), n, signal);
    if (signal == SIGKILL && (killed.calls != n || killed.signal != SIGKILL))
        return at + "the run was not killed there (" + std::to_string(killed.calls) + " calls)";
    if (signal != SIGKILL) {
        // Finished or undone, and only then ended as the signal asks.
        if (killed.signal != signal)
            return at + "the run did not end by the signal: " + killed.out + killed.err;
        if (std::filesystem::exists(journal))
            return at + "the program ended and left its journal";
        const std::string asBefore = Holds(volume, story.before), asAfter = Holds(volume, story.after);
        if (!asBefore.empty() && !asAfter.empty())
            return at + "as the program ended, " + asBefore + " / " + asAfter;
    }
    const bool journalLeft = std::filesystem::exists(journal);

    // The next run on the image (here one that then changes nothing) puts it back.
    const CommandResult next = RunCommand({CliPath(), "uninstall", "--name", "LOGOS.SYS", work});
    if (next.exitCode != 1 || next.err.find("There is no LOGOS.SYS") == std::string::npos)
        return at + "the next run says: " + next.out + next.err;
    const auto note = next.err.find("was undone");
    if (note != std::string::npos && (!journalLeft || next.err.find("was undone", note + 1) != std::string::npos))
        return at + "the next run's note is wrong: " + next.err;
    if (std::filesystem::exists(journal))
        return at + "the journal is still there after the next run";
    if (const std::string fsck = FsckProblems(volume); !fsck.empty())
        return at + fsck;
    const std::string asBefore = Holds(volume, story.before), asAfter = Holds(volume, story.after);
    if (!asBefore.empty() && !asAfter.empty())
        return at + "neither as before nor as after: " + asBefore + " / " + asAfter;
    if (asBefore.empty()) {
        const auto now = ReadBytes(work);
        if (!std::equal(story.originalBytes.begin(), story.originalBytes.begin() + story.bookkeepingEnd, now.begin()))
            return at + "the FATs or the root folder are not as they were";
    }
    if (GetFile(volume, "README.TXT") != story.readme || GetFile(volume, "SUB/INNER.DAT") != story.inner)
        return at + "another file changed";

    // And the image takes the next install as any other.
    const CommandResult install = RunCommand({CliPath(), "install", story.newLogo, work});
    if (install.exitCode != 0)
        return at + "the next install failed: " + install.err;
    if (GetFile(volume, "LOGO.SYS") != story.newBytes)
        return at + "the next install's LOGO.SYS holds other bytes";
    if (const std::string fsck = FsckProblems(volume); !fsck.empty())
        return at + "after the next install, " + fsck;
    if (std::filesystem::exists(journal))
        return at + "the next install left its journal";
    return "";
}

// Every N from 1 to `total`, shared out among a few processes of their own
// (each with its own copy of the image), since every N is a story of its own.
std::string EveryKill(const Story& story, const TempDir& dir, std::uint64_t total)
{
    constexpr int kWorkers = 3;
    std::vector<std::pair<pid_t, std::string>> workers;
    for (int w = 0; w < kWorkers; ++w) {
        const std::string folder = dir.file("worker" + std::to_string(w));
        std::filesystem::create_directory(folder);
        const std::string report = folder + "/report";
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::string said;
            for (std::uint64_t n = 1 + static_cast<std::uint64_t>(w); n <= total && said.empty(); n += kWorkers)
                said = KilledAt(story, folder, n);
            WriteBytes(report, std::vector<std::uint8_t>(said.begin(), said.end()));
            ::_exit(0);
        }
        workers.emplace_back(pid, report);
    }
    std::string said;
    for (const auto& [pid, report] : workers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!std::filesystem::exists(report)) {
            said += "a worker ended without a report; ";
            continue;
        }
        const auto bytes = ReadBytes(report);
        if (!bytes.empty())
            said += std::string(bytes.begin(), bytes.end()) + "\n";
    }
    return said;
}

TEST_P(InterruptedChange, EveryCallKilledLeavesTheImageBeforeOrAfterAndNothingElse)
{
    Story story;
    story.what = GetParam();
    TempDir dir;
    story.original = story.what.fatBits == 32 ? MakeBareFat(dir.file("original.img"), 34, 32)
                                              : MakeBareFat(dir.file("original.img"), 16, 16);
    story.readme = SomeBytes(5000, 1);
    story.inner = SomeBytes(70000, 2);
    PutFile(story.original, "README.TXT", story.readme);
    PutFile(story.original, "SUB/INNER.DAT", story.inner);
    const auto oldBytes = ReadBytes(WriteSeededLogo(dir, "old.sys", 3));
    story.newLogo = WriteSeededLogo(dir, "new.sys", 5);
    story.newBytes = ReadBytes(story.newLogo);
    if (story.what.uninstall) {
        PutFile(story.original, "LOGO.BAK", oldBytes);
        PutFile(story.original, "LOGO.SYS", story.newBytes);
        story.before = {{"LOGO.SYS", story.newBytes}, {"LOGO.BAK", oldBytes}};
        story.after = {{"LOGO.SYS", oldBytes}};
    } else {
        PutFile(story.original, "LOGO.SYS", oldBytes);
        story.before = {{"LOGO.SYS", oldBytes}};
        story.after = {{"LOGO.SYS", story.newBytes}, {"LOGO.BAK", oldBytes}};
    }
    // The bookkeeping (boot sector to the end of the FATs, and FAT16's root
    // folder) is put back byte for byte: the clusters the change took are free again.
    story.bookkeepingEnd =
        static_cast<std::ptrdiff_t>(FindFatVolume(story.original.image, 0).fat.firstDataSector * 512);
    story.originalBytes = ReadBytes(story.original.image);

    const std::string work = dir.file("work.img");
    const TestVolume counted = CopyImage(story.original, work);
    const auto start = std::chrono::steady_clock::now();
    const KilledRun whole = RunCliKilledAt(dir.path(), ChangeArgs(story, work), 0, 0);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_EQ(Holds(counted, story.after), "");
    const std::uint64_t total = whole.calls;
    ASSERT_GT(total, 3u);
    RecordProperty("calls", static_cast<int>(total));

    EXPECT_EQ(EveryKill(story, dir, total), "");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << story.what.label << ": " << total << " calls, each killed in turn, in " << seconds << " s\n";
}

INSTANTIATE_TEST_SUITE_P(EveryCall, InterruptedChange,
                         ::testing::Values(InterruptedCase{"InstallFat16Sigkill", 16, false, SIGKILL},
                                           InterruptedCase{"InstallFat32Sigkill", 32, false, SIGKILL},
                                           InterruptedCase{"UninstallFat16Sigkill", 16, true, SIGKILL},
                                           InterruptedCase{"UninstallFat32Sigkill", 32, true, SIGKILL},
                                           InterruptedCase{"InstallFat16Sigterm", 16, false, SIGTERM},
                                           InterruptedCase{"InstallFat32Sigterm", 32, false, SIGTERM},
                                           InterruptedCase{"UninstallFat16Sigterm", 16, true, SIGTERM},
                                           InterruptedCase{"UninstallFat32Sigterm", 32, true, SIGTERM},
                                           InterruptedCase{"InstallFat16Sigint", 16, false, SIGINT},
                                           InterruptedCase{"UninstallFat16Sighup", 16, true, SIGHUP}),
                         [](const ::testing::TestParamInfo<InterruptedCase>& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace glimmerly::test

namespace glimmerly::test {
namespace {

// An install killed while its journal is there, then another file copied
// into the image (as Windows, or mtools, would) before the next install:
// putting the journal back would roll the FAT back under that file, so the
// next install refuses, names the journal and says how to go on; the image
// stays clean with the other file whole. Once the user removes the journal
// as told, installs go on. Tried at the first and the last write at which
// a kill leaves the whole journal: the image as before the change, and as after.
TEST(StaleJournal, IsRefusedOnceAnotherWriterChangedTheImage)
{
    TempDir dir;
    for (const int fatBits : {16, 32}) {
        SCOPED_TRACE("FAT" + std::to_string(fatBits));
        const TestVolume original = fatBits == 32 ? MakeBareFat(dir.file("original.img"), 34, 32)
                                                  : MakeBareFat(dir.file("original.img"), 16, 16);
        PutFile(original, "README.TXT", SomeBytes(5000, 1));
        const std::string logo = WriteSeededLogo(dir, "new.sys", 5);
        const std::string work = dir.file("work.img");
        const std::vector<std::string> install = {"install", logo, work};
        std::filesystem::remove(work);
        CopyImage(original, work);
        const std::uint64_t total = RunCliKilledAt(dir.path(), install, 0, 0).calls;
        ASSERT_GT(total, 3u);
        std::vector<std::uint64_t> leaving;
        for (std::uint64_t n = 1; n <= total; ++n) {
            std::filesystem::remove(work);
            CopyImage(original, work);
            const std::string journal = JournalPathFor(work);
            RunCliKilledAt(dir.path(), install, n, SIGKILL);
            // A journal cut short while it was written only goes, the image untouched.
            if (std::filesystem::exists(journal) && ParseJournal(ReadBytes(journal)).reading == JournalReading::Whole)
                leaving.push_back(n);
            std::filesystem::remove(journal);
        }
        ASSERT_FALSE(leaving.empty()) << "no kill left a whole journal";
        for (const std::uint64_t n : {leaving.front(), leaving.back()}) {
            SCOPED_TRACE("killed at call " + std::to_string(n));
            std::filesystem::remove(work);
            const TestVolume volume = CopyImage(original, work);
            const std::string journal = JournalPathFor(work);
            RunCliKilledAt(dir.path(), install, n, SIGKILL);
            ASSERT_TRUE(std::filesystem::exists(journal));
            const auto other = SomeBytes(30000, 7);
            PutFile(volume, "OTHER.DAT", other);

            const CommandResult next = RunCommand({CliPath(), "install", logo, work});
            EXPECT_EQ(next.exitCode, 1) << next.out << next.err;
            EXPECT_NE(next.err.find("The journal " + journal), std::string::npos) << next.err;
            EXPECT_NE(next.err.find("no longer fits the image"), std::string::npos) << next.err;
            EXPECT_NE(next.err.find("fsck.fat -n"), std::string::npos) << next.err;
            EXPECT_NE(next.err.find("then remove " + journal), std::string::npos) << next.err;
            EXPECT_TRUE(std::filesystem::exists(journal)) << "the journal is kept";
            EXPECT_EQ(FsckProblems(volume), "");
            EXPECT_EQ(GetFile(volume, "OTHER.DAT"), other);
            EXPECT_EQ(GetFile(volume, "README.TXT"), SomeBytes(5000, 1));

            std::filesystem::remove(journal);
            const CommandResult again = RunCommand({CliPath(), "install", logo, work});
            EXPECT_EQ(again.exitCode, 0) << again.err;
            EXPECT_EQ(GetFile(volume, "LOGO.SYS"), ReadBytes(logo));
            EXPECT_EQ(GetFile(volume, "OTHER.DAT"), other);
            EXPECT_EQ(FsckProblems(volume), "");
        }
    }
}

}  // namespace
}  // namespace glimmerly::test
