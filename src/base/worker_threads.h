// Tasks shared out among threads: each thread takes the next task not yet
// taken until none is left, so that a thread the machine runs slowly holds
// back no more than the task it has.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

// Runs work(task, worker) for every task from 0 to tasks - 1, once each, on
// up to `threads` threads numbered from 0, the calling thread being thread 0;
// returns when all are done. Where the system refuses a thread, the threads
// it has run them all. Where `between` is given, the calling thread calls it
// after each task it has run and, once no task is left to take, each time a
// task of another thread ends, until all have ended: what is learnt from the
// tasks that have ended is reported from there, as soon as it is known.
// Neither work nor between may throw.
void runTasks(int threads, std::size_t tasks, const std::function<void(std::size_t, int)>& work,
              const std::function<void()>& between = {});

// The threads worth starting for work over `doses` doses (evaluating them,
// selecting their percentiles, counting them on bins): one for every
// dosesPerThread, at most `threads`. Fewer are not worth a thread.
inline constexpr int64_t dosesPerThread = 65536;
inline int threadsForDoses(int threads, int64_t doses) {
  return static_cast<int>(std::min<int64_t>(threads, 1 + doses / dosesPerThread));
}
