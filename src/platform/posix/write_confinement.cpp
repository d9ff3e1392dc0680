// SPDX-License-Identifier: GPL-3.0-or-later
// WriteConfinement: a Landlock ruleset that handles every way of changing
// the file system and allows only writing (and truncating) the one file
// (and /dev/null) and making and removing sockets in the one folder; the
// helper takes it on with no_new_privs and landlock_restrict_self. Only
// the rights this kernel's Landlock knows are asked for.
#include "platform/write_confinement.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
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

// The ruleset's descriptor, or -1 when the kernel cannot confine writes.
int MakeRuleset(int writableFd, const std::string& socketFolder)
{
#ifdef SYS_landlock_create_ruleset
    const long abi = LandlockAbi();
    if (abi < 1)
        return -1;
    const std::uint64_t truncate = abi >= 3 ? kTruncate : 0;
    RulesetAttr ruleset{kWriteFile | kRemoveDir | kRemoveFile | kMakeChar | kMakeDir | kMakeReg | kMakeSock |
                        kMakeFifo | kMakeBlock | kMakeSym | (abi >= 2 ? kRefer : 0) | truncate};
    const int rules = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
    if (rules < 0)
        return -1;
    const int folder = ::open(socketFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // /dev/null too: QEMU opens it read-write to learn whether OFD locks
    // work, and without them would not lock the image against emulators.
    const int null = ::open("/dev/null", O_PATH | O_CLOEXEC);
    PathBeneathAttr file{kWriteFile | truncate, writableFd};
    PathBeneathAttr nothing{kWriteFile, null};
    PathBeneathAttr sockets{kMakeSock | kRemoveFile, folder};
    const bool ok = folder >= 0 && null >= 0 &&
                    ::syscall(SYS_landlock_add_rule, rules, kRulePathBeneath, &file, 0) == 0 &&
                    ::syscall(SYS_landlock_add_rule, rules, kRulePathBeneath, &nothing, 0) == 0 &&
                    ::syscall(SYS_landlock_add_rule, rules, kRulePathBeneath, &sockets, 0) == 0;
    if (null >= 0)
        ::close(null);
    if (folder >= 0)
        ::close(folder);
    if (!ok) {
        ::close(rules);
        return -1;
    }
    return rules;
#else
    (void)writableFd;
    (void)socketFolder;
    return -1;
#endif
}

}  // namespace

WriteConfinement::WriteConfinement(int writableFd, const std::string& socketFolder)
    : ruleset_(MakeRuleset(writableFd, socketFolder))
{
}

WriteConfinement::~WriteConfinement()
{
    if (ruleset_ >= 0)
        ::close(ruleset_);
}

int TakeOnConfinement(int ruleset)
{
#ifdef SYS_landlock_restrict_self
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::syscall(SYS_landlock_restrict_self, ruleset, 0) != 0)
        return errno;
    return 0;
#else
    (void)ruleset;
    return ENOSYS;
#endif
}

}  // namespace glimmerly
