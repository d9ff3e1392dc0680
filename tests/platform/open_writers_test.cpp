// SPDX-License-Identifier: GPL-3.0-or-later
// Who else has a file open for writing, seen by OtherWritersOf and the
// write lease of NoOtherOpenerNow: another process holding it read-only,
// read-write, write-only or mapped shared and writable (its descriptor
// closed), and one that descends from us (a helper of ours, spared). And
// the identity of a process: a recorded one is ended only while its start
// time still matches.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures/bmp_builder.h"
#include "platform/open_writers.h"
#include "platform/process_identity.h"

namespace glimmerly::test {
namespace {

enum class Hold { ReadOnly, ReadWrite, WriteOnly, SharedWritableMap, PrivateMap };

// A process that holds `path` as `hold` until it is ended; when `ours` is
// false it is made a grandchild whose parent ends, so it descends from no
// one of ours (as a writer we did not start).
class Holder {
public:
    Holder(const std::string& path, Hold hold, bool ours)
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
            const int flags = hold == Hold::ReadWrite || hold == Hold::SharedWritableMap ? O_RDWR
                              : hold == Hold::WriteOnly                                  ? O_WRONLY
                                                                                         : O_RDONLY;
            const int fd = ::open(path.c_str(), flags);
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
