// The POSIX side of the interrupt handling. A signal may come to any thread
// of the process, so holding interrupts back is a count that the handler
// reads, not a signal mask (which holds them back for one thread only): a
// signal that comes meanwhile is noted and ends the process once the last
// deferral is lifted.
#include "base/interrupts.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

#include "base/interrupt_removals.h"

namespace {

std::atomic<int> deferrals{0};
std::atomic<int> waitingSignal{0};

void unlinkName(const char* name) { (void)::unlink(name); }

// Only async-signal-safe calls here.
[[noreturn]] void endNow(int signalNumber) {
  removeListedFiles(unlinkName);
  const char* text = signalNumber == SIGINT    ? "uvred: interrupted by SIGINT\n"
                     : signalNumber == SIGTERM ? "uvred: interrupted by SIGTERM\n"
                                               : "uvred: interrupted by SIGHUP\n";
  const ssize_t ignored = ::write(2, text, std::strlen(text));
  (void)ignored;
  ::_exit(128 + signalNumber);
}

extern "C" void endOnInterrupt(int signalNumber) {
  if (deferrals.load() == 0) endNow(signalNumber);
  waitingSignal.store(signalNumber);
  // The deferral may have been lifted since it was read: then whoever takes
  // the waiting signal first ends the process, this handler or
  // allowInterrupts.
  if (deferrals.load() == 0)
    if (const int waiting = waitingSignal.exchange(0); waiting != 0) endNow(waiting);
}

}  // namespace

void catchInterrupts() {
  struct sigaction action {};
  action.sa_handler = endOnInterrupt;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
  action.sa_handler = SIG_IGN;
  action.sa_flags = 0;
  sigaction(SIGPIPE, &action, nullptr);
  sigaction(SIGXFSZ, &action, nullptr);
}

void deferInterrupts() { deferrals.fetch_add(1); }

void allowInterrupts() {
  if (deferrals.fetch_sub(1) != 1) return;
  if (const int waiting = waitingSignal.exchange(0); waiting != 0) endNow(waiting);
}
