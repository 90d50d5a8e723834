#include "base/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(RunTasks, RunsEveryTaskOnceOnAtMostTheThreadsAsked) {
  const struct {
    int threads;
    std::size_t tasks;
  } rows[] = {{1, 10}, {4, 1000}, {8, 3}, {3, 0}, {0, 5}, {-2, 5}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.threads) + " threads, " + std::to_string(row.tasks) + " tasks");
    std::vector<std::atomic<int>> runs(row.tasks);
    std::mutex lock;
    std::set<int> workers;
    std::set<std::thread::id> ids;
    runTasks(row.threads, row.tasks, [&](std::size_t task, int worker) {
      ++runs[task];
      const std::lock_guard<std::mutex> hold(lock);
      workers.insert(worker);
      ids.insert(std::this_thread::get_id());
    });
    for (std::size_t task = 0; task < row.tasks; ++task) EXPECT_EQ(runs[task], 1) << task;
    const std::size_t asked = static_cast<std::size_t>(std::max(row.threads, 1));
    const std::size_t most = std::max<std::size_t>(1, std::min(asked, row.tasks));
    EXPECT_LE(ids.size(), most);
    EXPECT_EQ(workers.size(), ids.size());
    for (int worker : workers) EXPECT_LT(static_cast<std::size_t>(worker), most);
    // Worker 0 is the calling thread.
    if (row.tasks > 0 && row.threads <= 1) {
      EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()});
    }
  }
}

}  // namespace
