/*
 * Runs a program as a child process and gathers its output, its exit status and, on request, its
 * peak memory in a Child. startUvred builds the command and forks; redirections, limits, folder
 * and user are set in the child between fork and exec, so this process keeps its own. finishUvred
 * must follow, to send the input, drain both streams through pump and reap the child.
 * waitForOutput may come in between, as pump appends to the same result.
 */
#include "run_uvred.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The message is taken from errno, so this must directly follow the call it tests.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Moves whatever the child has written into the result; false once both
// streams are closed. Waits at most timeoutMs for something to arrive.
bool pump(Child& child, int timeoutMs) {
  // poll skips a negative descriptor and leaves its revents 0, so a stream already closed needs no
  // case of its own.
  pollfd fds[2] = {{child.output, POLLIN, 0}, {child.error, POLLIN, 0}};
  if (child.output < 0 && child.error < 0) return false;
  const int ready = ::poll(fds, 2, timeoutMs);
  if (ready < 0 && errno == EINTR) return true;
  check(ready >= 0, "poll");
  char buffer[65536];
  int* fd[2] = {&child.output, &child.error};
  std::string* sink[2] = {&child.result.out, &child.result.err};
  for (int i = 0; i < 2; ++i) {
    if (*fd[i] < 0 || fds[i].revents == 0) continue;
    const ssize_t got = ::read(*fd[i], buffer, sizeof buffer);
    // Zero is the end of a pipe; a pseudo-terminal's master instead reports an error once its
    // other side is closed. Both end the stream.
    if (got > 0) {
      sink[i]->append(buffer, static_cast<std::size_t>(got));
    } else {
      ::close(*fd[i]);
      *fd[i] = -1;
    }
  }
  // True also when nothing arrived in time: the callers go on until the streams close.
  return true;
}

}  // namespace

std::string uvredPath() { return UVRED_PATH; }

const std::vector<std::string>& programCommand() {
  // Built on the first call only; a later change of the variable has no effect.
  static const std::vector<std::string> command = [] {
    std::vector<std::string> words;
    const char* setting = std::getenv("UVRED_PROGRAM");
    std::string text = setting != nullptr ? setting : "";
    for (std::size_t at = 0; (at = text.find_first_not_of(' ', at)) != std::string::npos;) {
      // After the last word find gives npos, which min brings down to the text's length.
      const std::size_t end = std::min(text.find(' ', at), text.size());
      words.push_back(text.substr(at, end - at));
      at = end;
    }
    // A variable that is unset, empty or all blanks leaves no words.
    if (words.empty()) words.push_back(uvredPath());
    return words;
  }();
  return command;
}

bool windowsProgram() {
  const std::string& last = programCommand().back();
  return last.size() > 4 && last.compare(last.size() - 4, 4, ".exe") == 0;
}

std::string shownPath(const std::string& path) {
  if (!windowsProgram() || path.empty() || path[0] != '/') return path;
  std::string shown = "Z:" + path;
  for (char& c : shown)
    if (c == '/') c = '\\';
  return shown;
}

bool fileLeftAfterTheRun(const std::string& path) {
  if (!windowsProgram()) return fileExists(path);
  constexpr auto limit = std::chrono::seconds(30);
  constexpr auto step = std::chrono::milliseconds(10);
  const auto start = std::chrono::steady_clock::now();
  while (fileExists(path)) {
    // A file still there after the limit counts as left behind.
    if (std::chrono::steady_clock::now() - start > limit) return true;
    std::this_thread::sleep_for(step);
  }
  return false;
}

Child startUvred(const std::string& directory, const RunOptions& options) {
  std::vector<std::string> command =
      options.program.empty() ? programCommand() : std::vector<std::string>{options.program};
  command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  Child child;
  if (options.measurePeakMemory) {
    child.peakFolder = std::make_unique<TemporaryFolder>();
    // The runner goes before the whole command, which becomes its arguments: runner, peak file,
    // program, the program's arguments.
    command.insert(command.begin(), {UVRED_PEAK_MEMORY_PATH, child.peakFolder->file("peak")});
  }
  // The pointers lead into the strings of command, which must not change from here until the exec.
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  int in[2], out[2], err[2];
  check(::pipe(in) == 0 && ::pipe(out) == 0, "pipe");
  if (options.errorToTerminal) {
    // err[0] the terminal's master side, which the test reads; err[1] its
    // slave side, the child's standard error. Neither becomes the
    // controlling terminal of anyone.
    err[0] = ::posix_openpt(O_RDWR | O_NOCTTY);
    check(err[0] >= 0 && ::grantpt(err[0]) == 0 && ::unlockpt(err[0]) == 0, "posix_openpt");
    err[1] = ::open(::ptsname(err[0]), O_RDWR | O_NOCTTY);
    check(err[1] >= 0, "open the pseudo-terminal");
    termios mode{};
    // Raw mode is set before the fork, so that it already holds for the first byte the child
    // writes.
    check(::tcgetattr(err[1], &mode) == 0, "tcgetattr");
    ::cfmakeraw(&mode);
    check(::tcsetattr(err[1], TCSANOW, &mode) == 0, "tcsetattr");
  } else {
    check(::pipe(err) == 0, "pipe");
  }
  child.pid = ::fork();
  check(child.pid >= 0, "fork");
  if (child.pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // If the child kept in[1], its own standard input would never reach its end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    for (const auto& [file, stream] :
         {std::pair{&options.outputFile, 1}, std::pair{&options.errorFile, 2}}) {
      if (file->empty()) continue;
      // Opened before the chdir below: a relative name counts from the test's folder, not from
      // directory.
      const int fd = ::open(file->c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      // 126 stands for a failed preparation, 127 below for a program that could not be started.
      if (fd < 0 || ::dup2(fd, stream) < 0) ::_exit(126);
      ::close(fd);
    }
    if (options.fileSizeLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      // As a shell's ulimit -f leaves it: a write beyond the limit sends
      // SIGXFSZ, whose default ends the process, unless it ignores it.
      ::signal(SIGXFSZ, SIG_DFL);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    // After the redirections, so a stream named in both ends up closed.
    for (int fd : options.closedStreams) ::close(fd);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    if (options.processorSecondsLimit > 0) {
      // SIGXCPU at the soft limit; the hard one, a second later, would kill.
      const rlimit limit{static_cast<rlim_t>(options.processorSecondsLimit),
                         static_cast<rlim_t>(options.processorSecondsLimit + 1)};
      if (::setrlimit(RLIMIT_CPU, &limit) != 0) ::_exit(126);
    }
    if (options.addressSpaceLimit > 0) {
      // Limits outlast exec and pass to children, so this one also reaches a program started by
      // the peak runner.
      const rlimit limit{static_cast<rlim_t>(options.addressSpaceLimit),
                         static_cast<rlim_t>(options.addressSpaceLimit)};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    // The group changes first, since a process that has given up root may no longer change it.
    // Files and folder were opened and entered before, with the caller's rights.
    if (options.unprivileged && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
    // Replaces an inherited value. Set before execvp, so a PATH given here steers the search for
    // the program.
    for (const auto& [name, value] : options.environment)
      if (::setenv(name.c_str(), value.c_str(), 1) != 0) ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // Only this side's ends remain open. With out[1] or err[1] still open here, pump would never see
  // those streams end.
  child.input = in[1];
  child.output = out[0];
  child.error = err[0];
  // A child that ends before reading its input must not kill the test.
  ::signal(SIGPIPE, SIG_IGN);
  return child;
}

bool waitForOutput(Child& child, const std::string& text) {
  // Searches everything gathered so far, so a text split over two reads, or received earlier, is
  // found.
  while (child.result.out.find(text) == std::string::npos)
    if (!pump(child, 10000)) return false;
  return true;
}

RunResult finishUvred(Child& child, const std::string& input) {
  std::size_t done = 0;
  while (done < input.size()) {
    const ssize_t put = ::write(child.input, input.data() + done, input.size() - done);
    if (put <= 0) break;  // the child has stopped reading
    done += static_cast<std::size_t>(put);
  }
  ::close(child.input);
  child.input = -1;
  // Drained before waitpid: a child blocked on a full pipe could not end.
  while (pump(child, 60000)) {
  }
  int status = 0;
  check(::waitpid(child.pid, &status, 0) == child.pid, "waitpid");
  // A child ended by SIGKILL (9) gives 137. The peak runner raises its program's signal on itself,
  // so the status is the same through it.
  child.result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The runner writes this file after its program has ended, so it is looked for only after
  // waitpid. Without it the peak stays 0.
  if (child.peakFolder && fileExists(child.peakFolder->file("peak")))
    child.result.peakKilobytes = std::stol(readFile(child.peakFolder->file("peak")));
  return child.result;
}

RunResult runUvred(const std::string& directory, const std::string& input,
                   const RunOptions& options) {
  Child child = startUvred(directory, options);
  return finishUvred(child, input);
}

RunResult runUvredOnFifo(const std::string& directory, const std::string& fifo,
                         const std::string& bytes, const RunOptions& options) {
  const std::string path = directory + "/" + fifo;
  // Made before the start, so that the program finds it when it opens its particle file.
  check(::mkfifo(path.c_str(), 0644) == 0, "mkfifo");
  Child child = startUvred(directory, options);
  // Opening waits until the program opens the FIFO to read it.
  const int writer = ::open(path.c_str(), O_WRONLY);
  check(writer >= 0, "open of the FIFO");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(writer, bytes.data() + done, bytes.size() - done);
    if (put <= 0) break;  // the program has stopped reading
    done += static_cast<std::size_t>(put);
  }
  ::close(writer);
  // The writer is closed by now, which gives the program the end of the file; otherwise it would
  // go on waiting for bytes.
  return finishUvred(child);
}

RunResult runUvredWith(const std::string& directory, const std::vector<std::string>& arguments,
                       RunOptions options) {
  options.arguments = arguments;
  return runUvred(directory, "", options);
}

RunOptions asUnprivilegedUser(const TemporaryFolder& folder) {
  RunOptions options;
  if (::geteuid() != 0) return options;
  options.unprivileged = true;
  // A program set here replaces programCommand(), so UVRED_PROGRAM plays no part in such a run.
  options.program = folder.file("uvred");
  writeFile(options.program, readFile(uvredPath()));
  ::chmod(options.program.c_str(), 0755);
  return options;
}

std::string explanationLines() {
  // Each line starts with a blank and ends with CR LF, the seemingly empty ones too, as tests
  // compare bytes.
  return " This program calculates the reduction equivalent dose (RED)\r\n"
         " from dose distributions simulated by Fluent.  The output.dpm\r\n"
         " file (or similar file that has been renamed) containing the\r\n"
         " particle dose distributions must be present.\r\n"
         " \r\n"
         " In addition, the dose response curve must be specified.\r\n"
         " The user-specified input file contains the name of the\r\n"
         " output.dpm file, the desired dose-response model, and the\r\n"
         " desired name of the output file.\r\n"
         " \r\n"
         " What is the name of the input file?\r\n";
}
