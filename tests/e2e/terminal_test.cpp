// The dialogue at a terminal, as a user types it: standard input and output
// on a pseudo-terminal (under wine a Windows console, which hands the typed
// line over as UTF-16), standard error on a pipe. The terminal draws the
// output as it likes, so these tests look for what must appear and check
// the files and the exit status.
#include <gtest/gtest.h>

#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

struct TerminalRun {
  pid_t pid = -1;
  int terminal = -1;
  int error = -1;
  std::string shown;  // what the terminal received
  std::string err;
};

TerminalRun startAtTerminal(const std::string& directory) {
  int errorPipe[2];
  EXPECT_EQ(::pipe(errorPipe), 0);
  TerminalRun run;
  std::vector<std::string> command = programCommand();
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  run.pid = ::forkpty(&run.terminal, nullptr, nullptr, nullptr);
  if (run.pid == 0) {
    ::dup2(errorPipe[1], 2);
    ::close(errorPipe[0]);
    ::close(errorPipe[1]);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(errorPipe[1]);
  run.error = errorPipe[0];
  // A Windows console takes the CR of the Enter key as it comes; wine puts
  // the terminal in that mode once its console is up, which may be after the
  // first keys arrive, so the test does it at once.
  termios mode{};
  if (windowsProgram() && ::tcgetattr(run.terminal, &mode) == 0) {
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    ::tcsetattr(run.terminal, TCSANOW, &mode);
  }
  return run;
}

// Gathers output until `text` has appeared on the terminal (or, with an
// empty text, until both streams are closed); false after 20 s without it.
bool waitFor(TerminalRun& run, const std::string& text) {
  for (int idle = 0; idle < 200;) {
    if (!text.empty() && run.shown.find(text) != std::string::npos) return true;
    pollfd fds[2] = {{run.terminal, POLLIN, 0}, {run.error, POLLIN, 0}};
    if (run.terminal < 0 && run.error < 0) return text.empty();
    const int ready = ::poll(fds, 2, 100);
    if (ready == 0) ++idle;
    if (ready <= 0) continue;
    int* fd[2] = {&run.terminal, &run.error};
    std::string* sink[2] = {&run.shown, &run.err};
    for (int i = 0; i < 2; ++i) {
      if (*fd[i] < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(*fd[i], buffer, sizeof buffer);
      if (got > 0) {
        sink[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(*fd[i]);  // EIO from a terminal whose other side has closed
        *fd[i] = -1;
      }
    }
  }
  return false;
}

void type(TerminalRun& run, const std::string& keys) {
  ASSERT_EQ(::write(run.terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

int finish(TerminalRun& run) {
  waitFor(run, "");
  int status = 0;
  EXPECT_EQ(::waitpid(run.pid, &status, 0), run.pid);
  if (run.terminal >= 0) ::close(run.terminal);
  if (run.error >= 0) ::close(run.error);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Terminal, TypedAnswerWithLettersBeyondAsciiOpensItsFile) {
  TemporaryFolder folder;
  writeFile(folder.file("Einstellungen-ü.txt"), settingsFile({}));
  writeFile(folder.file("output.dpm"), uniformRealizations({{2, "2.5e+02"}}));
  TerminalRun run = startAtTerminal(folder.path);
  ASSERT_TRUE(waitFor(run, "What is the name of the input file?")) << run.shown;
  type(run, "Einstellungen-ü.txt\r");
  ASSERT_TRUE(waitFor(run, "Press \"Enter\" to continue")) << run.shown << run.err;
  type(run, "\r");
  EXPECT_EQ(finish(run), 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readFile(folder.file("red.txt")),
            "Realization, Particles, log_Inactivation(log(No/N)), RED\r\n"
            "    1,      2,   2.5000E+00,   2.5000E+02\r\n");
}

TEST(Terminal, CtrlCAtThePromptEndsTheRun) {
  TemporaryFolder folder;
  TerminalRun run = startAtTerminal(folder.path);
  ASSERT_TRUE(waitFor(run, "What is the name of the input file?")) << run.shown;
  type(run, "run");
  type(run, "\x03");
  EXPECT_EQ(finish(run), 130);
  EXPECT_EQ(run.err,
            windowsProgram() ? "uvred: interrupted by Ctrl+C\n" : "uvred: interrupted by SIGINT\n");
}

}  // namespace
