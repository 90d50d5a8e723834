/*
 * Checks the exact bytes the console writes, where the wait for Enter stops reading, and how a
 * failed write is reported. The tests put pipes in place of the terminal: type feeds the console's
 * input, written collects its output. A test that closes a pipe end early sets its descriptor to
 * -1, so that the destructor does not close that number again.
 */
#include "base/console.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "base/fatal_error.h"
#include "fatal_expectation.h"

namespace {

// A console whose output and input are pipes the test holds the other ends of.
struct PipedConsole {
  Console console;
  int output = -1;  // what the console wrote
  int input = -1;   // what the console will read
  PipedConsole() {
    int out[2], in[2];
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(in), 0);
    console.outputFd = out[1];
    console.inputFd = in[0];
    output = out[0];
    input = in[1];
    ::fcntl(output, F_SETFL, O_NONBLOCK);
  }
  ~PipedConsole() {
    for (int fd : {console.outputFd, console.inputFd, output, input}) ::close(fd);
  }
  // Drains what has been written so far. The console's end of the pipe is still open, so it is
  // O_NONBLOCK that makes the last read fail instead of waiting for more.
  std::string written() {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(output, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(got));
    return text;
  }
  void type(const std::string& text) {
    ASSERT_EQ(::write(input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
};

// A message line begins with a blank, even when empty; a formatted line goes out as given. Both
// end in CR LF.
TEST(Console, LineFormsAreExactlyTheirBytes) {
  PipedConsole piped;
  writeMessageLine(piped.console, "Reached end of file.");
  writeEmptyLine(piped.console);
  writeFormattedLine(piped.console, "RED =   2.0000E+01");
  writeFormattedLine(piped.console, "");
  EXPECT_EQ(piped.written(), " Reached end of file.\r\n \r\nRED =   2.0000E+01\r\n\r\n");
}

TEST(Console, WaitEndsOnlyAtAnEmptyLineOrTheEnd) {
  // In the third case the lines holding a blank and ls -l each bring the message again, and the
  // empty line ends the wait: three messages, with after left unread. In the second the CR alone
  // ends it and the LF stays.
  const struct {
    const char* typed;
    bool closeInput;
    int messages;
    const char* left;  // what the wait must not have read
  } cases[] = {
      {"\n", false, 1, ""},  {"\r\n", false, 1, "\n"}, {" \nls -l\n\nafter\n", false, 3, "after\n"},
      {"word", true, 2, ""}, {"", true, 1, ""},
  };
  for (const auto& c : cases) {
    PipedConsole piped;
    piped.type(c.typed);
    if (c.closeInput) {
      ::close(piped.input);
      piped.input = -1;
    }
    waitForEnter(piped.console, "Press \"Enter\" to continue");
    std::string expected;
    for (int i = 0; i < c.messages; ++i) expected += "Press \"Enter\" to continue\n";
    EXPECT_EQ(piped.written(), expected) << c.typed;
    // Closing the writing end first lets the read return 0 when nothing is left, where it would
    // otherwise block.
    if (!c.closeInput) {
      ::close(piped.input);
      piped.input = -1;
      char rest[64] = {};
      const ssize_t got = ::read(piped.console.inputFd, rest, sizeof rest);
      EXPECT_EQ(std::string(rest, got > 0 ? static_cast<std::size_t>(got) : 0), c.left) << c.typed;
    }
  }
}

// With the reading end closed a write raises SIGPIPE, which would end the test process; ignored,
// it becomes the error EPIPE that the console can report.
TEST(Console, FailedWriteIsAWriteFailureOnStandardOutput) {
  PipedConsole piped;
  ::close(piped.output);
  piped.output = -1;
  ::signal(SIGPIPE, SIG_IGN);
  expectFatal([&] { writeMessageLine(piped.console, "lost"); }, FailureKind::WriteFailure,
              "standard output", "Broken pipe");
}

}  // namespace
