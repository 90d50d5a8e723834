// Runs the built uvred as a child process in a given folder, with piped
// standard input, output and error, so that end-to-end tests can compare the
// bytes it writes and its exit status.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "temporary_folder.h"

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal number when killed
  // The program's own peak resident memory, where RunOptions asked for it;
  // else 0.
  long peakKilobytes = 0;
};

// The uvred built beside the tests.
std::string uvredPath();

// The program under test: the command in the environment variable
// UVRED_PROGRAM, split at blanks (e.g. "wine /src/build-windows/uvred.exe"),
// else uvredPath().
const std::vector<std::string>& programCommand();

// Whether the program under test is the Windows build (a command naming a
// .exe), run under wine: it names the test folders by their drive path and
// has none of the POSIX facilities that some tests need.
bool windowsProgram();

// A path as the program under test names it in diagnostics: under wine,
// which shows the root of the file system as drive Z:, /tmp/a/b is
// Z:\tmp\a\b. Anything that is not an absolute path ("the console") stays.
std::string shownPath(const std::string& path);

// Whether the file is there once the program that ended has let go of its
// files. A program interrupted while it holds a file open takes the file
// away by a deletion that the system carries out when the file is closed:
// on Linux before the process ends, under wine by the wine server once it
// has seen the process end, a moment later. Under wine this waits for the
// file to go, up to a limit no server takes on any machine.
bool fileLeftAfterTheRun(const std::string& path);

struct RunOptions {
  std::string program;                 // a program file; default: programCommand()
  std::vector<std::string> arguments;  // after the program's name
  long addressSpaceLimit = 0;          // bytes, RLIMIT_AS in the child; 0 for none
  bool unprivileged = false;           // run as the user nobody (the caller must be root)
  // Standard error is a pseudo-terminal in raw mode (no line end is
  // translated); err then holds what the terminal received.
  bool errorToTerminal = false;
  // Standard streams (0, 1, 2) that the child starts with closed; what it
  // writes to a closed one is nowhere, so out or err stays empty for it.
  std::vector<int> closedStreams;
  // Standard output, or standard error, appended to this file (as ">>"
  // would) instead of a pipe; out or err then stays empty.
  std::string outputFile;
  std::string errorFile;
  long fileSizeLimit = 0;  // bytes, RLIMIT_FSIZE in the child (SIGXFSZ default); 0 for none
  // Processor seconds, RLIMIT_CPU in the child: a run that spins is ended
  // by SIGXCPU (status 152) instead of holding the test for ever. 0 for none.
  long processorSecondsLimit = 0;
  // The program is run by tests/support/peak_memory.cpp, which measures its
  // peak apart from this process's size; the child is then that runner.
  bool measurePeakMemory = false;
  // Variables set in the child's environment (NAME, value), beside those it
  // inherits.
  std::vector<std::pair<std::string, std::string>> environment;
};

struct Child {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  int error = -1;
  RunResult result;  // output gathered so far
  // Where peak_memory writes the program's peak, when it was asked for.
  std::unique_ptr<TemporaryFolder> peakFolder;
};

Child startUvred(const std::string& directory, const RunOptions& options = {});
// Reads standard output until it holds `text` (or the child closes it).
bool waitForOutput(Child& child, const std::string& text);
// Closes standard input after writing `input`, gathers the rest, reaps.
RunResult finishUvred(Child& child, const std::string& input = "");

RunResult runUvred(const std::string& directory, const std::string& input,
                   const RunOptions& options = {});

// A run whose particle file is a FIFO, `fifo` in the folder (made here),
// that this process writes `bytes` into and closes once the program has
// opened it: a file read as it comes, once, as a solver's pipe gives it.
RunResult runUvredOnFifo(const std::string& directory, const std::string& fifo,
                         const std::string& bytes, const RunOptions& options);

// A run with these arguments and an empty standard input.
RunResult runUvredWith(const std::string& directory, const std::vector<std::string>& arguments,
                       RunOptions options = {});

// Options that run uvred as the user nobody, from a copy in the folder that
// nobody may run, where the tests run as root (root may read and write
// anything); as any other user, the default options, since the files' modes
// then speak for themselves.
RunOptions asUnprivilegedUser(const TemporaryFolder& folder);

// Why a test of a file that its user may not read or write is skipped
// under wine: wine run as root writes where root may, whatever the file's
// modes and attributes, and as another user it needs a prefix of its own.
inline const char* const unprivilegedUnderWine =
    "wine as root may read and write any file; another user would need a wine prefix of its own";

// The eleven lines every run begins with, as the console shows them.
std::string explanationLines();
