// Tasks shared out among threads: each thread takes the next task not yet
// taken until none is left, so that a thread the machine runs slowly holds
// back no more than the task it has.
#pragma once

#include <cstddef>
#include <functional>

// Runs work(task, worker) for every task from 0 to tasks - 1, once each, on
// up to `threads` threads numbered from 0, the calling thread being thread 0;
// returns when all are done. Where the system refuses a thread, the threads
// it has run them all. work must not throw.
void runTasks(int threads, std::size_t tasks, const std::function<void(std::size_t, int)>& work);
