// SPDX-License-Identifier: GPL-3.0-or-later
// The import's OpenMP threads sleep when they wait, where the program starts
// before libgomp does (libgomp linked statically); with the system's shared
// libgomp, which starts first, they keep libgomp's own policy. Either way a
// policy the user set is kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace glimmerly {
namespace {

// libgomp reads its wait policy once, as it starts: run this program again
// and let libgomp say how long a waiting thread spins (it shows an unset
// policy as passive, but spins 300000 times). Unset, the policy is the
// passive one that QuantizePicture's threads rely on (static libgomp) or
// libgomp's own (shared); one the user set is kept.
TEST(OpenMpThreads, SleepWhenIdleUnlessTheUserSaysOtherwise)
{
    struct Case {
        const char* setting;  // nullptr: unset
        const char* expected;
    };
#ifdef GLIMMERLY_OPENMP_STARTS_AFTER_US
    constexpr const char* kUnset = "GOMP_SPINCOUNT = '0'";
#else
    constexpr const char* kUnset = "GOMP_SPINCOUNT = '300000'";
#endif
    for (const Case c : {Case{nullptr, kUnset}, Case{"ACTIVE", "GOMP_SPINCOUNT = '30000000000'"}}) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(out[1], 2);
            dup2(out[1], 1);
            close(out[0]);
            if (c.setting == nullptr)
                unsetenv("OMP_WAIT_POLICY");
            else
                setenv("OMP_WAIT_POLICY", c.setting, 1);
            setenv("OMP_DISPLAY_ENV", "VERBOSE", 1);
            unsetenv("GOMP_SPINCOUNT");
            execl("/proc/self/exe", "import_tests", "--gtest_filter=FitToLogo.*", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string said;
        char buffer[4096];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<std::size_t>(n));
        close(out[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
        EXPECT_NE(said.find(c.expected), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace glimmerly
