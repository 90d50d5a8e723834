// The fault point of uvred_faulty, the test build of the program: the k-th
// call through the operating-system seam, of whatever kind, fails with an
// errno that such a call meets in the field. k comes from UVRED_FAULT_AT
// (absent or 0: nothing fails). Only this test build reads the environment.
//
// Every call is logged to the file UVRED_FAULT_LOG, one line each:
//   <call> <standard input offset> <standard output size>[ fail <errno>]
// and a last line "End ..." when the process ends normally through exit. With
// standard input and output redirected to regular files, the two figures
// tell the sweep which stream a call went to: a read that moved the input
// offset read the console, a write that grew the output wrote the console.
// The "fail" line is the marker that the fault was met.
//
// With UVRED_FAULT_THROW set, the k-th call throws std::runtime_error
// instead, standing for a fault of the program itself that escapes the run.
// With UVRED_FAULT_SIGNAL set to a signal's number, the k-th call sends the
// process that signal and then goes ahead, standing for an interrupt that
// comes at that moment.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "base/os.h"

namespace {

const char* callName(os::Call call) {
  switch (call) {
    case os::Call::Open: return "Open";
    case os::Call::Read: return "Read";
    case os::Call::Write: return "Write";
    case os::Call::Truncate: return "Truncate";
    case os::Call::Close: return "Close";
    case os::Call::FullPath: return "FullPath";
    case os::Call::Allocate: return "Allocate";
    case os::Call::Rename: return "Rename";
    case os::Call::Flush: return "Flush";
  }
  return "Unknown";
}

// The errno each kind of call is made to fail with.
int faultFor(os::Call call) {
  switch (call) {
    case os::Call::Open:
    case os::Call::Read:
    case os::Call::Close:
    case os::Call::Rename:
    case os::Call::Flush: return EIO;
    case os::Call::Write:
    case os::Call::Truncate: return ENOSPC;
    case os::Call::FullPath: return ENOENT;  // getcwd of a removed folder
    case os::Call::Allocate: return ENOMEM;
  }
  return EIO;
}

struct FaultLog {
  long faultAt = 0;
  // The hash of a particle file asks from a thread of its own.
  std::atomic<long> calls{0};
  int fd = -1;
  bool throwInstead = false;
  int signalInstead = 0;

  FaultLog() {
    if (const char* at = std::getenv("UVRED_FAULT_AT")) faultAt = std::strtol(at, nullptr, 10);
    throwInstead = std::getenv("UVRED_FAULT_THROW") != nullptr;
    if (const char* signal = std::getenv("UVRED_FAULT_SIGNAL"))
      signalInstead = static_cast<int>(std::strtol(signal, nullptr, 10));
    if (const char* path = std::getenv("UVRED_FAULT_LOG"))
      fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  ~FaultLog() { append("End", 0); }

  void append(const char* what, int fault) const {
    if (fd < 0) return;
    struct stat output {};
    const long outputSize = ::fstat(1, &output) == 0 ? static_cast<long>(output.st_size) : -1;
    const long inputOffset = static_cast<long>(::lseek(0, 0, SEEK_CUR));
    char line[96];  // the longest call name, two longs and an errno fit with room to spare
    const int length =
        std::snprintf(line, sizeof line, fault != 0 ? "%s %ld %ld fail %d\n" : "%s %ld %ld\n", what,
                      inputOffset, outputSize, fault);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof line)
      (void)!::write(fd, line, static_cast<std::size_t>(length));
  }
};

FaultLog& faultLog() {
  static FaultLog log;
  return log;
}

}  // namespace

namespace os {

int injectedFault(Call call) {
  FaultLog& log = faultLog();
  if (log.signalInstead != 0) {
    const bool now = ++log.calls == log.faultAt;
    log.append(callName(call), 0);
    if (now) ::kill(::getpid(), log.signalInstead);
    return 0;
  }
  const int fault = ++log.calls == log.faultAt ? faultFor(call) : 0;
  log.append(callName(call), fault);
  if (fault != 0 && log.throwInstead) throw std::runtime_error("injected fault");
  return fault;
}

}  // namespace os
