// SPDX-License-Identifier: GPL-3.0-or-later
// RunProgram's time limit: a program that would wait for ever (here one
// that opens a FIFO nobody writes) is killed once its time is up, and what
// it wrote before is kept; one that ends in time is not marked. (Only the
// program itself is killed: one it started would be left, hence the exec.)
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

#include "fixtures/bmp_builder.h"
#include "platform/run_program.h"

namespace glimmerly::test {
namespace {

TEST(RunProgramWithin, KillsAProgramThatOutlivesItsLimit)
{
    const TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    const auto started = std::chrono::steady_clock::now();
    const ProgramRun hung =
        RunProgram({"sh", "-c", "echo before; exec cat \"$0\"", fifo}, env, {}, std::chrono::milliseconds(300));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_TRUE(hung.started);
    EXPECT_TRUE(hung.timedOut);
    EXPECT_EQ(hung.exitStatus, 128 + 9);
    EXPECT_EQ(hung.out, "before\n");

    const ProgramRun quick = RunProgram({"sh", "-c", "echo done"}, env, {}, std::chrono::seconds(20));
    EXPECT_FALSE(quick.timedOut);
    EXPECT_TRUE(quick.succeeded());
    EXPECT_EQ(quick.out, "done\n");
}

}  // namespace
}  // namespace glimmerly::test
