// Runs the built uvred as a child process in a given folder, with piped
// standard input, output and error, so that end-to-end tests can compare the
// bytes it writes and its exit status.
#pragma once

#include <string>
#include <sys/types.h>

#include "temporary_folder.h"

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;      // exit status, or 128 + signal number when killed
  long peakKilobytes = 0;  // the child's peak resident memory
};

// The program under test.
std::string uvredPath();

struct RunOptions {
  std::string program;          // default: the uvred under test
  long addressSpaceLimit = 0;   // bytes, RLIMIT_AS in the child; 0 for none
  bool unprivileged = false;    // run as the user nobody (the caller must be root)
};

struct Child {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  int error = -1;
  RunResult result;  // output gathered so far
};

Child startUvred(const std::string& directory, const RunOptions& options = {});
// Reads standard output until it holds `text` (or the child closes it).
bool waitForOutput(Child& child, const std::string& text);
// Closes standard input after writing `input`, gathers the rest, reaps.
RunResult finishUvred(Child& child, const std::string& input = "");

RunResult runUvred(const std::string& directory, const std::string& input,
                   const RunOptions& options = {});

// Options that run uvred as the user nobody, from a copy in the folder that
// nobody may run, where the tests run as root (root may read and write
// anything); as any other user, the default options, since the files' modes
// then speak for themselves.
RunOptions asUnprivilegedUser(const TemporaryFolder& folder);

// The eleven lines every run begins with, as the console shows them.
std::string explanationLines();
