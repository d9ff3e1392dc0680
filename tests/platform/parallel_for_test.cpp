// SPDX-License-Identifier: GPL-3.0-or-later
// ParallelFor: every index once, whatever the thread count, and a task's
// failure raised again in the caller, that of the lowest index that threw.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/parallel_for.h"

namespace glimmerly {
namespace {

TEST(ParallelFor, RunsEveryIndexOnceOnAnyNumberOfThreads)
{
    for (const unsigned threads : {0u, 1u, 2u, 7u, 64u}) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{1000}}) {
            std::vector<std::atomic<int>> runs(count);
            ParallelFor(count, threads, [&](std::size_t i) { ++runs[i]; });
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(runs[i], 1) << "index " << i << " of " << count << " on " << threads << " threads";
        }
    }
}

TEST(ParallelFor, RaisesTheFailureOfTheLowestIndexThatThrew)
{
    for (const unsigned threads : {1u, 4u}) {
        std::atomic<int> finished{0};
        try {
            ParallelFor(100, threads, [&](std::size_t i) {
                if (i == 30 || i == 31 || i == 99)
                    throw std::runtime_error("task " + std::to_string(i));
                ++finished;
            });
            ADD_FAILURE() << "no failure raised on " << threads << " threads";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "task 30") << threads << " threads";
        }
        // Every index below the first failure ran; the rest need not have.
        EXPECT_GE(finished, 30) << threads << " threads";
    }
}

}  // namespace
}  // namespace glimmerly
