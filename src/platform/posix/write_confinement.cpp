// SPDX-License-Identifier: GPL-3.0-or-later
// WriteConfinedStarter: a Landlock ruleset that handles every way of
// changing the file system and allows only writing (and truncating) the
// one file (and /dev/null) and making and removing sockets in the one
// folder; no_new_privs
// and landlock_restrict_self on a thread of its own, which then runs the
// caller's start and waits for the word to end. Only the rights this
// kernel's Landlock knows are asked for.
#include "platform/write_confinement.h"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace glimmerly {
namespace {

// The kernel's Landlock interface (linux/landlock.h), spelled out here so
// that older headers build it too; the kernel takes the shorter ruleset.
struct RulesetAttr {
    std::uint64_t handledAccessFs;
};
struct __attribute__((packed)) PathBeneathAttr {
    std::uint64_t allowedAccess;
    std::int32_t parentFd;
};
constexpr unsigned kCreateRulesetVersion = 1U << 0;
constexpr int kRulePathBeneath = 1;
constexpr std::uint64_t kWriteFile = 1ULL << 1;
constexpr std::uint64_t kRemoveDir = 1ULL << 4;
constexpr std::uint64_t kRemoveFile = 1ULL << 5;
constexpr std::uint64_t kMakeChar = 1ULL << 6;
constexpr std::uint64_t kMakeDir = 1ULL << 7;
constexpr std::uint64_t kMakeReg = 1ULL << 8;
constexpr std::uint64_t kMakeSock = 1ULL << 9;
constexpr std::uint64_t kMakeFifo = 1ULL << 10;
constexpr std::uint64_t kMakeBlock = 1ULL << 11;
constexpr std::uint64_t kMakeSym = 1ULL << 12;
constexpr std::uint64_t kRefer = 1ULL << 13;     // Landlock 2
constexpr std::uint64_t kTruncate = 1ULL << 14;  // Landlock 3

long LandlockAbi()
{
#ifdef SYS_landlock_create_ruleset
    return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, kCreateRulesetVersion);
#else
    errno = ENOSYS;
    return -1;
#endif
}

// Confines the calling thread; false when the kernel cannot.
bool ConfineThisThread(int writableFd, const std::string& socketFolder)
{
#ifdef SYS_landlock_create_ruleset
    const long abi = LandlockAbi();
    if (abi < 1)
        return false;
    const std::uint64_t truncate = abi >= 3 ? kTruncate : 0;
    RulesetAttr ruleset{kWriteFile | kRemoveDir | kRemoveFile | kMakeChar | kMakeDir | kMakeReg | kMakeSock | kMakeFifo |
                        kMakeBlock | kMakeSym | (abi >= 2 ? kRefer : 0) | truncate};
    const int rules = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
    if (rules < 0)
        return false;
    const int folder = ::open(socketFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // /dev/null too: QEMU opens it read-write to learn whether OFD locks
    // work, and without them would not lock the image against emulators.
    const int null = ::open("/dev/null", O_PATH | O_CLOEXEC);
    PathBeneathAttr file{kWriteFile | truncate, writableFd};
    PathBeneathAttr nothing{kWriteFile, null};
    PathBeneathAttr sockets{kMakeSock | kRemoveFile, folder};
    const bool ok = folder >= 0 && null >= 0 && ::syscall(SYS_landlock_add_rule, rules, kRulePathBeneath, &file, 0) == 0 &&
                    ::syscall(SYS_landlock_add_rule, rules, kRulePathBeneath, &nothing, 0) == 0 &&
                    ::syscall(SYS_landlock_add_rule, rules, kRulePathBeneath, &sockets, 0) == 0 &&
                    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::syscall(SYS_landlock_restrict_self, rules, 0) == 0;
    if (null >= 0)
        ::close(null);
    if (folder >= 0)
        ::close(folder);
    ::close(rules);
    return ok;
#else
    (void)writableFd;
    (void)socketFolder;
    return false;
#endif
}

}  // namespace

struct WriteConfinedStarter::Thread {
    std::mutex mutex;
    std::condition_variable changed;
    const std::function<void()>* job = nullptr;
    bool confined = false;
    bool ready = false;    // the thread has tried to confine itself
    bool done = false;     // the job has returned
    bool release = false;  // the thread may end
    std::exception_ptr failure;
    std::thread thread;
};

WriteConfinedStarter::WriteConfinedStarter(int writableFd, const std::string& socketFolder)
    : writableFd_(writableFd), socketFolder_(socketFolder)
{
}

WriteConfinedStarter::~WriteConfinedStarter()
{
    if (!thread_)
        return;
    {
        const std::lock_guard<std::mutex> lock(thread_->mutex);
        thread_->release = true;
    }
    thread_->changed.notify_all();
    thread_->thread.join();
}

bool WriteConfinedStarter::run(const std::function<void()>& start)
{
    if (LandlockAbi() < 1)
        return false;
    if (!thread_) {
        thread_ = std::make_unique<Thread>();
        Thread& t = *thread_;
        t.thread = std::thread([&t, fd = writableFd_, folder = socketFolder_] {
            // Signals sent to the process are the other threads' to take.
            sigset_t all;
            sigfillset(&all);
            ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
            const bool confined = ConfineThisThread(fd, folder);
            std::unique_lock<std::mutex> lock(t.mutex);
            t.confined = confined;
            t.ready = true;
            t.changed.notify_all();
            for (;;) {
                t.changed.wait(lock, [&] { return t.release || t.job != nullptr; });
                if (t.job == nullptr)
                    return;
                const std::function<void()>* job = t.job;
                lock.unlock();
                try {
                    (*job)();
                } catch (...) {
                    t.failure = std::current_exception();
                }
                lock.lock();
                t.job = nullptr;
                t.done = true;
                t.changed.notify_all();
            }
        });
    }
    Thread& t = *thread_;
    std::unique_lock<std::mutex> lock(t.mutex);
    t.changed.wait(lock, [&] { return t.ready; });
    if (!t.confined)
        return false;
    t.done = false;
    t.failure = nullptr;
    t.job = &start;
    t.changed.notify_all();
    t.changed.wait(lock, [&] { return t.done; });
    if (t.failure)
        std::rethrow_exception(t.failure);
    return true;
}

}  // namespace glimmerly
