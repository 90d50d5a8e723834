#include "base/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

void runTasks(int threads, std::size_t tasks, const std::function<void(std::size_t, int)>& work) {
  std::atomic<std::size_t> next{0};
  const auto take = [&](int worker) {
    for (std::size_t task; (task = next.fetch_add(1, std::memory_order_relaxed)) < tasks;)
      work(task, worker);
  };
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
  for (std::thread& thread : pool) thread.join();
}
