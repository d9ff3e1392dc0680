// SPDX-License-Identifier: GPL-3.0-or-later
// ParallelFor: a shared counter hands out the indices, so threads that get
// costly tasks take fewer of them.
#include "platform/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace glimmerly {

unsigned HardwareThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

void ParallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::exception_ptr> failures(count);
    const auto work = [&] {
        for (;;) {
            if (failed.load(std::memory_order_relaxed))
                return;
            const std::size_t i = next.fetch_add(1);
            if (i >= count)
                return;
            try {
                task(i);
            } catch (...) {
                // Raised again below, once every thread has stopped.
                failures[i] = std::current_exception();
                failed = true;
            }
        }
    };
    {
        const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u), count);
        std::vector<std::jthread> running;
        for (std::size_t t = 1; t < helpers; ++t)
            running.emplace_back(work);
        work();
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

}  // namespace glimmerly
