#include "base/interrupts.h"

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <pthread.h>
#include <unistd.h>

namespace {

// Only async-signal-safe calls here.
extern "C" void endOnInterrupt(int signalNumber) {
  const char* text = signalNumber == SIGINT    ? "uvred: interrupted by SIGINT\n"
                     : signalNumber == SIGTERM ? "uvred: interrupted by SIGTERM\n"
                                               : "uvred: interrupted by SIGHUP\n";
  const ssize_t ignored = ::write(2, text, std::strlen(text));
  (void)ignored;
  ::_exit(128 + signalNumber);
}

sigset_t interrupts() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void catchInterrupts() {
  struct sigaction action {};
  action.sa_handler = endOnInterrupt;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
}

void deferInterrupts() {
  const sigset_t set = interrupts();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void allowInterrupts() {
  const sigset_t set = interrupts();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}
