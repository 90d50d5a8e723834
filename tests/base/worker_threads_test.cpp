#include "base/worker_threads.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>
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

// Waits until `done` holds, or until a wait has timed out, this one or
// another's, so that a fault costs one timeout; false on a timeout.
template <typename Condition>
bool waitFor(std::mutex& lock, std::condition_variable& changed, bool& timedOut, Condition done) {
  std::unique_lock<std::mutex> hold(lock);
  if (changed.wait_for(hold, std::chrono::seconds(10), [&] { return timedOut || done(); }) &&
      !timedOut)
    return true;
  timedOut = true;
  changed.notify_all();
  return false;
}

// Each task waits for all the others to have begun: they can all end only
// where each runs on a thread of its own at once.
TEST(RunTasks, RunsTheTasksOnTheThreadsAskedAtOnce) {
  for (const int threads : {2, 4, 7}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const auto tasks = static_cast<std::size_t>(threads);
    std::mutex lock;
    std::condition_variable changed;
    std::size_t begun = 0;
    std::set<int> workers;
    std::set<std::thread::id> ids;
    bool timedOut = false;
    runTasks(threads, tasks, [&](std::size_t, int worker) {
      {
        const std::lock_guard<std::mutex> hold(lock);
        ++begun;
        workers.insert(worker);
        ids.insert(std::this_thread::get_id());
      }
      changed.notify_all();
      waitFor(lock, changed, timedOut, [&] { return begun == tasks; });
    });
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(ids.size(), tasks);
    std::set<int> all;
    for (int worker = 0; worker < threads; ++worker) all.insert(worker);
    EXPECT_EQ(workers, all);
  }
}

// `between` runs on the calling thread, after its own tasks and after those
// that end on other threads once it has none left: its last call knows of
// every task. The helper's task here ends only after the calling thread has
// run out of tasks.
TEST(RunTasks, CallsBetweenOnTheCallingThreadUntilEveryTaskHasEnded) {
  std::mutex lock;
  std::condition_variable changed;
  std::size_t begun = 0;
  int betweenCalls = 0;
  std::atomic<std::size_t> ended{0};
  std::vector<std::size_t> endedAtEachCall;
  bool elsewhere = false;  // a call made on another thread
  bool timedOut = false;
  const std::thread::id caller = std::this_thread::get_id();
  runTasks(
      2, 2,
      [&](std::size_t, int) {
        {
          const std::lock_guard<std::mutex> hold(lock);
          ++begun;
        }
        changed.notify_all();
        waitFor(lock, changed, timedOut, [&] { return begun == 2; });
        if (std::this_thread::get_id() != caller)
          waitFor(lock, changed, timedOut, [&] { return betweenCalls > 0; });
        ++ended;
      },
      [&] {
        {
          const std::lock_guard<std::mutex> hold(lock);
          ++betweenCalls;
          if (std::this_thread::get_id() != caller) elsewhere = true;
          endedAtEachCall.push_back(ended.load());
        }
        changed.notify_all();
      });
  EXPECT_FALSE(timedOut);
  EXPECT_FALSE(elsewhere);
  ASSERT_GE(endedAtEachCall.size(), 2u);
  EXPECT_EQ(endedAtEachCall.front(), 1u);
  EXPECT_EQ(endedAtEachCall.back(), 2u);
}

// The system refuses threads where a new thread's stack does not fit in the
// address space left: the calling thread then runs every task itself, each
// once. In a child process, whose address space is limited.
TEST(RunTasks, WhereTheSystemRefusesEveryThreadTheCallingThreadRunsThemAll) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
  enum : int {
    allOnTheCaller = 0,
    notRefused = 10,
    wrongRuns = 11,
    wrongThread = 12,
    noLimit = 13
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The stacks of threads that have ended are kept for new ones: these
    // threads take them all, so that a new thread needs a new stack.
    std::mutex holdLock;
    std::condition_variable released;
    bool release = false;
    std::vector<std::thread> holders;
    holders.reserve(64);
    for (int i = 0; i < 64; ++i)
      holders.emplace_back([&] {
        std::unique_lock<std::mutex> hold(holdLock);
        released.wait(hold, [&] { return release; });
      });
    char statm[64] = {};
    const int fd = ::open("/proc/self/statm", O_RDONLY);
    const ssize_t got = fd >= 0 ? ::read(fd, statm, sizeof statm - 1) : -1;
    if (fd >= 0) ::close(fd);
    const long pages = got > 0 ? std::strtol(statm, nullptr, 10) : 0;  // its size, in pages
    const rlimit limit{static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + (512 << 10)),
                       RLIM_INFINITY};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(noLimit);
    try {
      std::thread probe([] {});
      probe.join();
      ::_exit(notRefused);
    } catch (const std::system_error&) {
    }
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> runs[8] = {};
    std::atomic<bool> onAnotherThread{false};
    runTasks(4, 8, [&](std::size_t task, int worker) {
      ++runs[task];
      if (worker != 0 || std::this_thread::get_id() != caller) onAnotherThread = true;
    });
    {
      const std::lock_guard<std::mutex> hold(holdLock);
      release = true;
    }
    released.notify_all();
    for (std::thread& holder : holders) holder.join();
    for (const std::atomic<int>& run : runs)
      if (run != 1) ::_exit(wrongRuns);
    ::_exit(onAnotherThread ? wrongThread : allOnTheCaller);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == notRefused || WEXITSTATUS(status) == noLimit)
    GTEST_SKIP() << "this system starts a thread within the limit (status " << WEXITSTATUS(status)
                 << ")";
  EXPECT_EQ(WEXITSTATUS(status), allOnTheCaller);
}

}  // namespace
