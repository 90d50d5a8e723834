// peak_memory FILE PROGRAM [ARGUMENT]...: runs PROGRAM as a child of its
// own, writes that child's peak resident memory (kilobytes) to FILE, and
// ends as the child ended.
//
// A program's peak is only its own when it is forked from a small process:
// Linux starts a forked child's peak at the size of the process it was
// forked from and keeps it across exec, and a test program that has run a
// hundred tests is larger than the run it measures.
//
// The child runs on one processor, the one this runner is on, whatever
// threads it starts, and at the same addresses on every run. Linux counts
// a process's resident pages apart on each processor it runs on and adds
// each processor's count to the total it reports (the peak included) only
// in batches of 32 pages or more, so the peak of a run that moved among
// fifteen processors may be a megabyte or so off, the more the busier the
// machine. On one processor what is left out is what the run's own steps
// leave, and with the addresses fixed (no randomized layout, which moves
// where each block begins within its pages) those steps are the same on
// every run: a run on one thread has the same peak every time, one on four
// the same within a batch.
#include <sched.h>
#include <sys/personality.h>

#include <sched.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int setUpFailed = 125;  // as env(1) and timeout(1) report their own faults
constexpr int execFailed = 127;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return setUpFailed;
  const int processor = ::sched_getcpu();
  if (processor < 0) return setUpFailed;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processor, &one);
  if (::sched_setaffinity(0, sizeof one, &one) != 0) return setUpFailed;
  // Where the system refuses (a container's filter may), the layout stays
  // randomized and the peak moves by a few pages from run to run.
  const int persona = ::personality(0xffffffff);
  if (persona != -1) (void)::personality(static_cast<unsigned long>(persona) | ADDR_NO_RANDOMIZE);
  const pid_t child = ::fork();
  if (child < 0) return setUpFailed;
  if (child == 0) {
    ::execvp(argv[2], argv + 2);
    ::_exit(execFailed);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return setUpFailed;
  std::FILE* file = std::fopen(argv[1], "w");
  if (file == nullptr || std::fprintf(file, "%ld\n", usage.ru_maxrss) < 0 || std::fclose(file) != 0)
    return setUpFailed;
  if (WIFSIGNALED(status)) {
    std::signal(WTERMSIG(status), SIG_DFL);
    std::raise(WTERMSIG(status));
  }
  return WEXITSTATUS(status);
}
