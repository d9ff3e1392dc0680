// SPDX-License-Identifier: GPL-3.0-or-later
// Work spread over threads: the one way this program runs independent
// tasks side by side (the generator's rows, the GIF export's frames).
#pragma once

#include <cstddef>
#include <functional>

namespace glimmerly {

// The number of threads the machine runs at once, at least 1.
unsigned HardwareThreads();

// Runs task(0) .. task(count - 1) on up to `threads` threads, the calling
// thread one of them, each thread taking the next index no thread has
// taken yet, and returns once all are done. Tasks must not depend on the
// order they run in. When a task throws, no further index is taken and the
// exception of the lowest index that threw is raised again here (each
// index below it has been run to its end).
void ParallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task);

}  // namespace glimmerly
