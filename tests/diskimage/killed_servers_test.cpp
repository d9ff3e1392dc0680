// SPDX-License-Identifier: GPL-3.0-or-later
// No server outlives its install. glimmerly-cli installs into a qcow2 are
// killed (SIGKILL) at thirty moments drawn from a seeded generator across
// an install's run; after each, every process the install left (adopted by
// the test, which is their subreaper, so they are known by their parent and
// never by a name) must end by itself, and nothing may hold the image. The
// next install then clears every folder and record the killed ones left and
// succeeds. And the records themselves: the next install ends a recorded
// server only while its id and start time still match, and serves an image
// that such a server held.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "diskimage/install_journal.h"
#include "diskimage/install_logo.h"
#include "diskimage/server_records.h"
#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "fixtures/disk_images.h"
#include "fixtures/emulator_probe.h"
#include "fixtures/run_command.h"
#include "platform/process_identity.h"

extern char** environ;

namespace glimmerly::test {
namespace {

using Clock = std::chrono::steady_clock;

// "" for a file that cannot be read, as /proc/PID/... of a process that
// ends while it is read.
std::string TextOf(const std::string& path)
{
    try {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    } catch (const std::exception&) {
        return "";
    }
}

int ParentOf(int pid)
{
    const std::string stat = TextOf("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    return state == 'Z' ? 0 : parent;  // a zombie is gone but for its reaping
}

std::vector<int> Pids()
{
    std::vector<int> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") == std::string::npos)
            pids.push_back(std::atoi(name.c_str()));
    }
    return pids;
}

std::string Described(int pid)
{
    std::string cmdline = TextOf("/proc/" + std::to_string(pid) + "/cmdline");
    std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
    return "process " + std::to_string(pid) + " (" + cmdline + ")";
}

// The live children of this process.
std::vector<int> ChildrenOfUs()
{
    std::vector<int> children;
    const int us = static_cast<int>(::getpid());
    for (const int pid : Pids())
        if (ParentOf(pid) == us)
            children.push_back(pid);
    return children;
}

// Every process with a descriptor on the file at `path`.
std::vector<std::string> HoldersOf(const std::string& path)
{
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return {};
    std::vector<std::string> holders;
    for (const int pid : Pids()) {
        std::error_code ignored;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
            struct stat st {};
            if (::stat(fd.path().c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) {
                holders.push_back(Described(pid));
                break;
            }
        }
    }
    return holders;
}

void ReapWhatEnded()
{
    int status = 0;
    while (::waitpid(-1, &status, WNOHANG) > 0) {
    }
}

// Waits up to `limit` for every child of ours to end; what still runs then
// is named, ended (it is ours: its parent is us) and reaped.
std::string ChildrenLeftAfter(std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    std::vector<int> left;
    for (;;) {
        ReapWhatEnded();
        left = ChildrenOfUs();
        if (left.empty() || Clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string said;
    for (const int pid : left) {
        said += Described(pid) + " outlived the install; ";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return said;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(e.path().filename());
    return names;
}

std::string MountsBelow(const std::string& folder)
{
    std::string said;
    std::istringstream lines(TextOf("/proc/self/mountinfo"));
    for (std::string line; std::getline(lines, line);)
        if (line.find(folder) != std::string::npos)
            said += "mounted: " + line + "; ";
    return said;
}

pid_t StartCli(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {CliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execve(cargv[0], cargv.data(), environ);
        ::_exit(127);
    }
    return pid;
}

class KilledServers : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string missing = EmulatorMountProblem(); !missing.empty())
            GTEST_SKIP() << "cannot mount emulator images here: " << missing;
        std::filesystem::create_directories(tmp_);
        std::filesystem::create_directories(state_);
    }

    // A qcow2 of a 32 MiB disk with one FAT16 partition and a file.
    std::string Qcow2(const std::string& name)
    {
        const TestVolume raw = MakePartitionedFat(dir_.file(name + ".raw"), 32, 16, "6");
        PutFile(raw, "README.TXT", readme_);
        const std::string image = dir_.file(name);
        MustRun({"qemu-img", "convert", "-f", "raw", "-O", "qcow2", raw.image, image});
        return image;
    }

    TestVolume RawOf(const std::string& image)
    {
        const std::string raw = dir_.file("look.img");
        std::filesystem::remove(raw);
        MustRun({"qemu-img", "convert", "-O", "raw", image, raw});
        return TestVolume{raw, kPartitionStart, 31 * kMiB};
    }

    std::string recordsFolder() const { return state_ + "/glimmerly/servers"; }

    TempDir dir_;
    std::string tmp_ = dir_.file("tmp");
    std::string state_ = dir_.file("state");
    std::vector<std::uint8_t> readme_ = SomeBytes(5000, 1);
};

TEST_F(KilledServers, ThirtyInstallsKilledAtRandomLeaveNoServerAndTheNextInstallSucceeds)
{
    const std::string image = Qcow2("killed.qcow2");
    const std::string logo = WriteSeededLogo(dir_, "logo.sys", 3);
    const std::string said = RunInChild(
        [&]() -> std::string {
            // Orphans of the killed installs come to us, so that they are
            // known by their parent alone.
            if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
                return "cannot become a subreaper";
            ::setenv("TMPDIR", tmp_.c_str(), 1);
            ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
            std::string problems;

            // How long a whole install takes here, to draw the moments from.
            const auto start = Clock::now();
            const CommandResult first = RunCommand({CliPath(), "install", logo, image});
            const auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            if (first.exitCode != 0)
                return "the first install failed: " + first.err;
            int status = 0;
            problems += ChildrenLeftAfter(std::chrono::seconds(10));

            std::mt19937 draw(20270103);
            std::uniform_int_distribution<long> moment(0, span.count());
            int leftSomething = 0;
            for (int kill = 0; kill < 30; ++kill) {
                const auto at = std::chrono::microseconds(moment(draw));
                const pid_t cli = StartCli({"install", logo, image});
                std::this_thread::sleep_for(at);  // the moment of the kill, not an ordering
                ::kill(cli, SIGKILL);
                ::waitpid(cli, &status, 0);
                const std::string where =
                    "kill " + std::to_string(kill + 1) + " at " + std::to_string(at.count() / 1000) + " ms: ";
                if (const std::string left = ChildrenLeftAfter(std::chrono::seconds(10)); !left.empty())
                    problems += where + left + "\n";
                for (const std::string& holder : HoldersOf(image))
                    problems += where + holder + " holds the image\n";
                if (!Entries(tmp_).empty() || !Entries(recordsFolder()).empty())
                    ++leftSomething;
            }
            std::cout << "30 installs killed within " << span.count() / 1000 << " ms of their start; " << leftSomething
                      << " left a folder or a record for the next install to clear" << std::endl;

            const CommandResult next = RunCommand({CliPath(), "install", logo, image});
            if (next.exitCode != 0)
                problems += "the next install failed: " + next.err + "\n";
            problems += ChildrenLeftAfter(std::chrono::seconds(10));
            for (const std::string& holder : HoldersOf(image))
                problems += "after the next install, " + holder + " holds the image\n";
            for (const std::string& left : Entries(tmp_))
                problems += "left in the temporary folder: " + left + "\n";
            for (const std::string& left : Entries(recordsFolder()))
                problems += "a record is left: " + left + "\n";
            problems += MountsBelow(dir_.path());
            return problems;
        },
        false);
    EXPECT_EQ(said, "");
    const CommandResult check = RunCommand({"qemu-img", "check", image});
    // 3: clusters a killed server had taken and not yet counted are leaked,
    // which wastes room and harms nothing.
    EXPECT_TRUE(check.exitCode == 0 || check.exitCode == 3) << check.out << check.err;
    const TestVolume after = RawOf(image);
    EXPECT_EQ(GetFile(after, "LOGO.SYS"), ReadBytes(logo));
    EXPECT_EQ(GetFile(after, "README.TXT"), readme_);
    EXPECT_EQ(FsckProblems(after), "");
    EXPECT_FALSE(std::filesystem::exists(JournalPathFor(image)));
}

// Ends a process of ours on every way out of a test, a failed one too.
struct EndedOnExit {
    pid_t pid;
    ~EndedOnExit()
    {
        if (::waitpid(pid, nullptr, WNOHANG) != 0)
            return;  // reaped already (its number may be another's now), or just now
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

// A process of ours that waits until it is ended.
pid_t Waiter()
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (;;)
            ::pause();
    }
    return pid;
}

// The identity of a process that has ended since.
ProcessIdentity GoneProcess()
{
    int ready[2];
    if (::pipe(ready) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[1]);
        char c = 0;
        (void)!::read(ready[0], &c, 1);
        ::_exit(0);
    }
    ::close(ready[0]);
    const auto who = IdentityOf(static_cast<int>(pid));
    ::close(ready[1]);
    ::waitpid(pid, nullptr, 0);
    if (!who)
        throw std::runtime_error("no identity");
    return *who;
}

std::string Line(const char* kind, const ProcessIdentity& who)
{
    return std::string(kind) + " " + std::to_string(who.pid) + " " + std::to_string(who.startTime) + "\n";
}

std::string RecordName(const ProcessIdentity& owner)
{
    return std::to_string(owner.pid) + "-" + std::to_string(owner.startTime) + "-0";
}

bool Ended(pid_t pid)
{
    int status = 0;
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Three records: of a gone install naming a process that is still the one
// recorded and its folder; of a gone install naming a number whose process
// has another start time now; of an install that still runs. Only the
// first process is ended, the first two records go, the third stays.
TEST_F(KilledServers, RecordsEndOnlyWhatTheyStillNameAndOnlyOnceTheirInstallIsGone)
{
    ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
    std::filesystem::create_directories(recordsFolder());
    std::filesystem::permissions(state_ + "/glimmerly", std::filesystem::perms::owner_all);
    std::filesystem::permissions(recordsFolder(), std::filesystem::perms::owner_all);

    const pid_t recorded = Waiter(), renumbered = Waiter(), running = Waiter();
    const EndedOnExit end1{recorded}, end2{renumbered}, end3{running};
    const auto recordedId = IdentityOf(static_cast<int>(recorded));
    auto renumberedId = IdentityOf(static_cast<int>(renumbered));
    const auto runningId = IdentityOf(static_cast<int>(running));
    ASSERT_TRUE(recordedId && renumberedId && runningId);
    renumberedId->startTime -= 1;
    const std::string folder = tmp_ + "/glimmerly-image-Ab12Cd";
    std::filesystem::create_directories(folder + "/disk");
    std::ofstream(folder + "/nbd.sock") << "";

    const ProcessIdentity gone1 = GoneProcess(), gone2 = GoneProcess();
    std::ofstream(recordsFolder() + "/" + RecordName(gone1))
        << Line("owner", gone1) << "folder " << folder << "\nmount " << folder << "/disk\n"
        << Line("process", *recordedId) << "a line of nothing we know\n";
    std::ofstream(recordsFolder() + "/" + RecordName(gone2)) << Line("owner", gone2) << Line("process", *renumberedId);
    const ProcessIdentity us = ThisProcess();
    std::ofstream(recordsFolder() + "/" + RecordName(us)) << Line("owner", us) << Line("process", *runningId);
    std::ofstream(recordsFolder() + "/notes.txt") << "not a record\n";

    EndServersLeftBehind();

    EXPECT_TRUE(Ended(recorded)) << "the recorded server still runs";
    EXPECT_TRUE(IdentityOf(static_cast<int>(renumbered))) << "a process that only took its number was ended";
    EXPECT_TRUE(StillRuns(*runningId)) << "a running install's server was ended";
    EXPECT_FALSE(std::filesystem::exists(folder));
    auto left = Entries(recordsFolder());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{RecordName(us), "notes.txt"}));
    ::unsetenv("XDG_STATE_HOME");
}

// A server a killed install left holds the image's locks; the next install
// ends it by its record and installs, where without the record it would
// have to say the image is held by another program.
TEST_F(KilledServers, TheNextInstallEndsARecordedServerThatHoldsTheImage)
{
    const std::string image = Qcow2("held.qcow2");
    const std::string logo = WriteSeededLogo(dir_, "logo.sys", 5);
    ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
    const std::string socket = tmp_ + "/left.sock";
    const pid_t server = ::fork();
    if (server == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("qemu-nbd", "qemu-nbd", ("--socket=" + socket).c_str(), "-f", "qcow2", image.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const EndedOnExit endServer{server};
    for (int i = 0; i < 2000 && !std::filesystem::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(socket));
    const auto serverId = IdentityOf(static_cast<int>(server));
    ASSERT_TRUE(serverId);
    std::filesystem::create_directories(recordsFolder());
    std::filesystem::permissions(state_ + "/glimmerly", std::filesystem::perms::owner_all);
    const ProcessIdentity owner = GoneProcess();
    std::ofstream(recordsFolder() + "/" + RecordName(owner)) << Line("owner", owner) << Line("process", *serverId);

    std::string failure;
    try {
        InstallLogo(logo, image, {});
    } catch (const std::exception& e) {
        failure = e.what();
    }
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(Ended(server));
    EXPECT_EQ(GetFile(RawOf(image), "LOGO.SYS"), ReadBytes(logo));
    EXPECT_TRUE(Entries(recordsFolder()).empty());
    ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace glimmerly::test
