// A run of the program under the counting fault point (counting_fault_point
// .cpp), the scene of every fault sweep, and its log read back: one entry per
// operating-system call, with the standard input offset and the standard
// output size it met and whether it was made to fail.
#pragma once

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "temporary_folder.h"

struct LoggedCall {
  std::string call;
  long inputOffset = 0;
  long outputSize = 0;
  bool failed = false;
  int error = 0;
};

inline std::vector<LoggedCall> readLog(const std::string& path) {
  std::vector<LoggedCall> calls;
  std::istringstream lines(readFile(path));
  for (std::string text; std::getline(lines, text);) {
    std::istringstream fields(text);
    LoggedCall call;
    std::string fail;
    fields >> call.call >> call.inputOffset >> call.outputSize >> fail >> call.error;
    call.failed = fail == "fail";
    calls.push_back(call);
  }
  return calls;
}

// The files in the folder besides the scene's own and the runner's (the
// console's files and the log), blank-separated: what a run left that it
// should not have.
inline std::string strayFilesIn(const TemporaryFolder& folder, std::set<std::string> scene) {
  scene.insert({".", "..", "console-in", "console-out", "console-err", "faults.log"});
  std::string stray;
  DIR* listing = ::opendir(folder.path.c_str());
  if (listing == nullptr) return "the folder cannot be listed";
  while (const dirent* entry = ::readdir(listing))
    if (scene.count(entry->d_name) == 0) stray += std::string(entry->d_name) + " ";
  ::closedir(listing);
  return stray;
}

// What a run left on its streams, its exit status and its log. The folder's
// name differs from run to run, so standard error names it FOLDER.
struct FaultyRun {
  std::string out;
  std::string err;
  int status = -1;
  std::vector<LoggedCall> log;
};

// Runs `program` with `arguments` in the folder, standard input from a file
// holding `input` and standard output and error into files (the fault
// point's log needs their offsets), the k-th call made to fail (0: none) or,
// with throwInstead, to throw, or with a signal's number, to send the
// process that signal; with SIGSTOP, whileStopped is called while the
// program is held there.
inline FaultyRun runFaulty(const std::string& program, const TemporaryFolder& folder,
                           const std::vector<std::string>& arguments, const std::string& input,
                           long k, bool throwInstead, int signalInstead = 0,
                           const std::function<void()>& whileStopped = nullptr) {
  writeFile(folder.file("console-in"), input);
  ::unlink(folder.file("faults.log").c_str());  // the log of this run alone
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(folder.file("console-in").c_str(), O_RDONLY);
    const int out = ::open(folder.file("console-out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(folder.file("console-err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(folder.path.c_str()) != 0)
      ::_exit(126);
    ::setenv("UVRED_FAULT_AT", std::to_string(k).c_str(), 1);
    ::setenv("UVRED_FAULT_LOG", folder.file("faults.log").c_str(), 1);
    if (throwInstead) ::setenv("UVRED_FAULT_THROW", "1", 1);
    if (signalInstead != 0)
      ::setenv("UVRED_FAULT_SIGNAL", std::to_string(signalInstead).c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  FaultyRun run;
  int status = 0;
  if (pid < 0) return run;
  // SIGSTOP holds the program where it stands, for whileStopped to change
  // the world under it before it goes on.
  while (::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status)) {
    if (whileStopped) whileStopped();
    ::kill(pid, SIGCONT);
  }
  if (!WIFEXITED(status) && !WIFSIGNALED(status)) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readFile(folder.file("console-out"));
  run.err = readFile(folder.file("console-err"));
  run.log = readLog(folder.file("faults.log"));
  for (std::size_t at; (at = run.err.find(folder.path)) != std::string::npos;)
    run.err.replace(at, folder.path.size(), "FOLDER");
  return run;
}
