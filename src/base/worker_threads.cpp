/*
 * Shares numbered tasks among the calling thread and its helpers through one atomic counter.
 * Helpers count their ended tasks under endLock and signal taskEnded; the calling thread reads
 * that count to decide when to call between. It joins the helpers before returning, since they use
 * its locals by reference.
 */
#include "base/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

void runTasks(int threads, std::size_t tasks, const std::function<void(std::size_t, int)>& work,
              const std::function<void()>& between) {
  std::atomic<std::size_t> next{0};
  // Where `between` is given: the tasks ended on the other threads, and how
  // many of them had ended when the calling thread last called it.
  std::mutex endLock;
  std::condition_variable taskEnded;
  std::size_t endedElsewhere = 0;
  std::size_t seen = 0;
  std::size_t endedHere = 0;
  const auto callBetween = [&] {
    {
      const std::lock_guard<std::mutex> hold(endLock);
      // Noted before between runs, so a task ending during the call still leads to another one.
      seen = endedElsewhere;
    }
    between();
  };
  const auto take = [&](int worker) {
    // The atomic increment alone makes each index unique, so relaxed order suffices.
    for (std::size_t task; (task = next.fetch_add(1, std::memory_order_relaxed)) < tasks;) {
      work(task, worker);
      if (!between) continue;
      if (worker == 0) {
        ++endedHere;
        callBetween();
        continue;
      }
      {
        const std::lock_guard<std::mutex> hold(endLock);
        ++endedElsewhere;
      }
      taskEnded.notify_one();
    }
  };
  // The calling thread counts as one: 8 threads and 3 tasks give 2 helpers.
  const std::size_t helpers =
      threads > 1 && tasks > 1 ? std::min(static_cast<std::size_t>(threads), tasks) - 1 : 0;
  std::vector<std::thread> pool;
  try {
    pool.reserve(helpers);
    for (std::size_t i = 1; i <= helpers; ++i) pool.emplace_back(take, static_cast<int>(i));
  } catch (const std::system_error&) {
    // Fewer threads: the ones there are take every task.
  } catch (const std::bad_alloc&) {
  }
  take(0);
  if (between) {
    std::unique_lock<std::mutex> hold(endLock);
    while (endedHere + endedElsewhere < tasks || seen != endedElsewhere) {
      taskEnded.wait(hold, [&] { return seen != endedElsewhere; });
      seen = endedElsewhere;
      hold.unlock();
      between();
      hold.lock();
    }
  }
  for (std::thread& thread : pool) thread.join();
}
