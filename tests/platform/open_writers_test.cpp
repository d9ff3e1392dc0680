// SPDX-License-Identifier: GPL-3.0-or-later
// Who else has a file open for writing, seen by OtherWritersOf and the
// write lease of NoOtherOpenerNow: another process holding it read-only,
// read-write, write-only or mapped shared and writable (its descriptor
// closed), and one that descends from us (a helper of ours, spared); one in
// a mount namespace of its own, seen while a FUSE server that serves another
// file it holds is stopped, without waiting for that server. And the
// identity of a process: a recorded one is ended only while its start
// time still matches.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "fixtures/bmp_builder.h"
#include "platform/file_status.h"
#include "platform/mount_folder.h"
#include "platform/open_writers.h"
#include "platform/process_identity.h"

namespace glimmerly::test {
namespace {

enum class Hold { ReadOnly, ReadWrite, WriteOnly, SharedWritableMap, PrivateMap };

// A process that holds `path` as `hold` until it is ended; when `ours` is
// false it is made a grandchild whose parent ends, so it descends from no
// one of ours (as a writer we did not start). With Mounts::Own it opens the
// file from a mount namespace of its own, where each mount has another id
// (as a sandboxed emulator would); with Mounts::Detached, there through a
// bind mount of its folder that it then detaches, so that no mount table
// lists the mount its descriptor is on.
enum class Mounts { Ours, Own, Detached };

class Holder {
public:
    Holder(const std::string& path, Hold hold, bool ours, Mounts mounts = Mounts::Ours)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            throw std::runtime_error("pipe");
        int report[2];
        if (::pipe(report) != 0)
            throw std::runtime_error("pipe");
        const pid_t child = ::fork();
        if (child == 0) {
            // Nothing of ours but the two pipes: an inherited descriptor of
            // the file would make it a writer whatever it opens.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != ready[1] && fd != report[1])
                    ::close(fd);
            if (!ours && ::fork() != 0)
                ::_exit(0);  // the grandchild goes on, adopted by init (or a subreaper)
            const int pid = static_cast<int>(::getpid());
            (void)!::write(report[1], &pid, sizeof pid);
            const std::string folder = std::filesystem::path(path).parent_path().string();
            if (mounts != Mounts::Ours && ::unshare(CLONE_NEWNS) != 0)
                ::_exit(3);
            if (mounts == Mounts::Detached && (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                                               ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0))
                ::_exit(3);
            const int flags = hold == Hold::ReadWrite || hold == Hold::SharedWritableMap ? O_RDWR
                              : hold == Hold::WriteOnly                                  ? O_WRONLY
                                                                                         : O_RDONLY;
            const int fd = ::open(path.c_str(), flags);
            if (mounts == Mounts::Detached && ::umount2(folder.c_str(), MNT_DETACH) != 0)
                ::_exit(3);
            if (hold == Hold::SharedWritableMap || hold == Hold::PrivateMap) {
                void* map = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE,
                                   hold == Hold::SharedWritableMap ? MAP_SHARED : MAP_PRIVATE, fd, 0);
                if (map == MAP_FAILED)
                    ::_exit(2);
                ::close(fd);  // the mapping alone keeps it
            }
            (void)!::write(ready[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(report[1]);
        (void)!::read(report[0], &pid_, sizeof pid_);
        ::close(report[0]);
        char c = 0;
        const bool opened = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        if (!ours) {
            int status = 0;
            ::waitpid(child, &status, 0);
        } else {
            child_ = child;
        }
        if (!opened)
            throw std::runtime_error("the holder could not open the file");
    }
    ~Holder()
    {
        ::kill(pid_, SIGKILL);
        if (child_ > 0) {
            int status = 0;
            ::waitpid(child_, &status, 0);
        }
    }
    int pid() const { return pid_; }

private:
    int pid_ = 0;
    pid_t child_ = 0;
};

struct WriterCase {
    const char* label;
    Hold hold;
    bool ours;
    bool seen;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.label; }

class OtherWriters : public ::testing::TestWithParam<WriterCase> {};

TEST_P(OtherWriters, AreSeenByTheirOpenModeAndAncestry)
{
    const WriterCase& c = GetParam();
    const TempDir dir;
    const std::string path = dir.file("image");
    std::ofstream(path) << std::string(8192, 'x');
    const int ours = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(ours, 0);
    EXPECT_TRUE(OtherWritersOf(ours).empty()) << "our own descriptor is no other writer";
    EXPECT_TRUE(NoOtherOpenerNow(ours)) << "nothing else has it open yet";
    {
        const Holder holder(path, c.hold, c.ours);
        const auto writers = OtherWritersOf(ours);
        if (c.seen) {
            ASSERT_EQ(writers.size(), 1u);
            EXPECT_EQ(writers[0].pid, holder.pid());
            EXPECT_FALSE(writers[0].name.empty());
        } else {
            EXPECT_TRUE(writers.empty()) << "seen: process " << writers.front().pid;
        }
        // The lease is had by no one while anyone else may write, a helper of ours too.
        if (c.hold != Hold::ReadOnly && c.hold != Hold::PrivateMap) {
            EXPECT_FALSE(NoOtherOpenerNow(ours));
        }
    }
    ::close(ours);
}

INSTANTIATE_TEST_SUITE_P(Modes, OtherWriters,
                         ::testing::Values(WriterCase{"ReadOnlyIsNoWriter", Hold::ReadOnly, false, false},
                                           WriterCase{"ReadWrite", Hold::ReadWrite, false, true},
                                           WriterCase{"WriteOnly", Hold::WriteOnly, false, true},
                                           WriterCase{"SharedWritableMapping", Hold::SharedWritableMap, false, true},
                                           WriterCase{"PrivateMappingIsNoWriter", Hold::PrivateMap, false, false},
                                           WriterCase{"OurOwnHelperIsSpared", Hold::ReadWrite, true, false}),
                         [](const ::testing::TestParamInfo<WriterCase>& p) { return std::string(p.param.label); });

TEST(OtherWriters, AnotherDescriptorOfOursKeepsTheLeaseAwayButIsNoOtherWriter)
{
    const TempDir dir;
    const std::string path = dir.file("image");
    std::ofstream(path) << "x";
    const int a = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    const int b = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_FALSE(NoOtherOpenerNow(a));
    EXPECT_TRUE(OtherWritersOf(a).empty());
    ::close(b);
    EXPECT_TRUE(NoOtherOpenerNow(a));
    EXPECT_TRUE(NoOtherOpenerNow(a)) << "the lease was given up again";
    ::close(a);
}

// Whether a process may take a mount namespace of its own here (as root).
bool CanHaveOwnMounts()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWNS) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

void EndAndReap(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    if (!WaitFor([pid] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, 5000)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// A file on a FUSE mount (a raw disk served by qemu-nbd, mounted by
// nbdfuse), whose server can be stopped: a stat of the file then waits
// until it goes on.
class StoppableFuseFile {
public:
    explicit StoppableFuseFile(const TempDir& dir) : mount_(dir.file("mnt")), file_(mount_ + "/nbd")
    {
        for (const char* program : {"qemu-nbd", "nbdfuse", "fusermount3"})
            if (!ProgramOnPath(program)) {
                missing_ = std::string("no ") + program;
                return;
            }
        if (!FileExists("/dev/fuse")) {
            missing_ = "no /dev/fuse";
            return;
        }
        const std::string disk = dir.file("disk.raw");
        const std::string socket = dir.file("nbd.sock");
        std::ofstream(disk) << std::string(65536, '\0');
        std::filesystem::create_directory(mount_);
        server_ = Spawn({"qemu-nbd", "-f", "raw", "-t", "--socket=" + socket, disk});
        if (server_ < 0 || !WaitFor([&socket] { return IsSocket(socket); }, 10000)) {
            missing_ = "qemu-nbd did not serve";
            return;
        }
        fuse_ = Spawn({"nbdfuse", mount_, "--unix", socket});
        if (fuse_ < 0 || !WaitFor([this] { return FileExists(file_); }, 10000)) {
            missing_ = "nbdfuse did not mount (no FUSE here?)";
            return;
        }
        mounted_ = true;
    }
    ~StoppableFuseFile()
    {
        resume();
        if (mounted_) {
            const pid_t unmount = Spawn({"fusermount3", "-u", mount_});
            if (unmount > 0)
                ::waitpid(unmount, nullptr, 0);
        }
        EndAndReap(fuse_);
        EndAndReap(server_);
    }
    StoppableFuseFile(const StoppableFuseFile&) = delete;
    StoppableFuseFile& operator=(const StoppableFuseFile&) = delete;

    const std::string& missing() const { return missing_; }
    const std::string& file() const { return file_; }
    // Writes a byte into the served file through a descriptor of its own.
    bool touch() const
    {
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CLOEXEC);
        const bool written = fd >= 0 && ::pwrite(fd, "x", 1, 0) == 1;
        if (fd >= 0)
            ::close(fd);
        return written;
    }
    // Stops the FUSE server and waits until it is stopped.
    bool stop()
    {
        if (::kill(fuse_, SIGSTOP) != 0)
            return false;
        stopped_ = true;
        return WaitFor(
            [this] {
                int status = 0;
                return ::waitpid(fuse_, &status, WUNTRACED | WNOHANG) == fuse_ && WIFSTOPPED(status);
            },
            5000);
    }
    void resume()
    {
        if (stopped_)
            ::kill(fuse_, SIGCONT);
        stopped_ = false;
    }

private:
    std::string mount_;
    std::string file_;
    std::string missing_;
    pid_t server_ = -1;
    pid_t fuse_ = -1;
    bool mounted_ = false;
    bool stopped_ = false;
};

struct BoundedLook {
    bool answered = false;
    bool madeItsFile = false;
    std::vector<int> writers;  // the pids OtherWritersOf named
};

// OtherWritersOf in a child of ours, on the descriptor that `open` gives
// there (-1: it could not), given `timeoutMs` to answer; a child that does
// not answer in time is killed.
BoundedLook OtherWritersWithin(const std::function<int()>& open, int timeoutMs)
{
    BoundedLook look;
    int answer[2];
    if (::pipe(answer) != 0)
        return look;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        const int fd = open();
        if (fd < 0)
            ::_exit(2);
        for (const OpenWriter& w : OtherWritersOf(fd))
            (void)!::write(answer[1], &w.pid, sizeof w.pid);
        ::_exit(0);
    }
    ::close(answer[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!look.answered) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd ready{answer[0], POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0)
            break;
        int pid = 0;
        const ssize_t got = ::read(answer[0], &pid, sizeof pid);
        if (got == static_cast<ssize_t>(sizeof pid))
            look.writers.push_back(pid);
        else
            look.answered = got == 0;
    }
    ::close(answer[0]);
    if (!look.answered)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    look.madeItsFile = !look.answered || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return look;
}

// A writer in a mount namespace of its own, where its mounts have ids of
// their own, is seen through the mount table it sees; one whose mount no
// table lists, through the attributes the kernel holds of its file.
TEST(OtherWriters, InAnotherMountNamespaceAreSeen)
{
    if (!CanHaveOwnMounts())
        GTEST_SKIP() << "no mount namespace of its own for a holder here (needs root)";
    for (const Mounts mounts : {Mounts::Own, Mounts::Detached}) {
        const TempDir dir;
        const std::string path = dir.file("image");
        std::ofstream(path) << std::string(8192, 'x');
        const int ours = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(ours, 0);
        {
            const Holder holder(path, Hold::ReadWrite, false, mounts);
            const auto writers = OtherWritersOf(ours);
            ASSERT_EQ(writers.size(), 1u) << (mounts == Mounts::Own ? "own" : "detached");
            EXPECT_EQ(writers[0].pid, holder.pid());
        }
        ::close(ours);
    }
}

// Another process's file on a FUSE mount whose server is stopped is never
// asked about, even when the kernel tells of a mount of another namespace
// and an inode of the same number as the image's: asking would wait until
// that server goes on, which it may never do.
TEST(OtherWriters, AreFoundWithoutAskingAStoppedFuseServer)
{
    if (!CanHaveOwnMounts())
        GTEST_SKIP() << "no mount namespace of its own for a holder here (needs root)";
    const TempDir dir;
    StoppableFuseFile fuse(dir);
    if (!fuse.missing().empty())
        GTEST_SKIP() << fuse.missing();
    struct stat served {};
    ASSERT_EQ(::stat(fuse.file().c_str(), &served), 0);
    const std::string own = dir.file("own");
    std::filesystem::create_directory(own);
    // The image: on a file system of the looking process's own, the first of
    // its files whose inode has the served file's number.
    const auto openImage = [&own, &served]() -> int {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("glimmerly-test", own.c_str(), "tmpfs", 0, "size=1m") != 0)
            return -1;
        for (int i = 0; i < 1000; ++i) {
            const int fd = ::open((own + "/image" + std::to_string(i)).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
            struct stat st {};
            if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_ino == served.st_ino)
                return fd;
        }
        return -1;
    };
    {
        const Holder holder(fuse.file(), Hold::ReadWrite, false, Mounts::Own);
        // A write leaves the kernel's attributes of the served file stale, so
        // that a stat of it must ask the server.
        ASSERT_TRUE(fuse.touch());
        ASSERT_TRUE(fuse.stop());
        const BoundedLook look = OtherWritersWithin(openImage, 10000);
        fuse.resume();
        if (!look.madeItsFile)
            GTEST_SKIP() << "no file of the served file's inode number on a tmpfs of its own";
        ASSERT_TRUE(look.answered) << "the look waited on the stopped FUSE server";
        EXPECT_TRUE(look.writers.empty()) << "seen: process " << look.writers.front();
    }
}

// A recorded process is ended only while it is still the one recorded: a
// start time that does not match (its number taken by another) spares it.
TEST(ProcessIdentity, EndsOnlyTheProcessItNames)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto who = IdentityOf(static_cast<int>(child));
    ASSERT_TRUE(who);
    EXPECT_TRUE(StillRuns(*who));
    ProcessIdentity other = *who;
    other.startTime += 1;
    EXPECT_FALSE(StillRuns(other));
    EXPECT_TRUE(EndIfStillIt(other, 100)) << "the process recorded so is gone";
    EXPECT_TRUE(StillRuns(*who)) << "and the one that has its number now was left alone";
    EXPECT_TRUE(EndIfStillIt(*who, 3000));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_FALSE(IdentityOf(static_cast<int>(child)));
    EXPECT_TRUE(EndIfStillIt(*who, 100)) << "gone already";
}

}  // namespace
}  // namespace glimmerly::test
