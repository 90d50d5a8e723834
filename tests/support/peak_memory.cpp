// peak_memory FILE PROGRAM [ARGUMENT]...: runs PROGRAM as a child of its
// own, writes that child's peak resident memory (kilobytes) to FILE, and
// ends as the child ended.
//
// A program's peak is only its own when it is forked from a small process:
// Linux starts a forked child's peak at the size of the process it was
// forked from and keeps it across exec, and a test program that has run a
// hundred tests is larger than the run it measures.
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
