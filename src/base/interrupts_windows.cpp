// The Windows side of the interrupt handling. The system calls the console
// control handler on a thread of its own, so holding interrupts back is a
// lock: the handler takes it before it ends the process, and a rename into
// place holds it meanwhile. The statuses follow the POSIX ones, 128
// plus the number of the signal that the C run-time gives the event (SIGINT
// 2, SIGBREAK 21), and for the events that have none the number of the POSIX
// signal of the same meaning (a closed console window is a hangup, SIGHUP 1;
// logoff and shutdown ask the process to end, SIGTERM 15).
#include "base/interrupts.h"

#include <windows.h>

#include <atomic>
#include <cstring>

#include "base/interrupt_removals.h"
#include "base/os.h"

namespace {

SRWLOCK deferral = SRWLOCK_INIT;
std::atomic<bool> deferred{false};
std::atomic<int> depth{0};
std::atomic<bool> pending{false};

struct Event {
  DWORD type;
  const char* diagnostic;
  UINT status;
};

constexpr Event events[] = {
    {CTRL_C_EVENT, "uvred: interrupted by Ctrl+C\n", 128 + 2},
    {CTRL_BREAK_EVENT, "uvred: interrupted by Ctrl+Break\n", 128 + 21},
    {CTRL_CLOSE_EVENT, "uvred: interrupted by the console window closing\n", 128 + 1},
    {CTRL_LOGOFF_EVENT, "uvred: interrupted by the user logging off\n", 128 + 15},
    {CTRL_SHUTDOWN_EVENT, "uvred: interrupted by the system shutting down\n", 128 + 15},
};

// The handler runs on a thread of its own, which may convert names and
// allocate as any thread does.
void removeName(const char* name) { os::removeFile(name); }

BOOL WINAPI endOnInterrupt(DWORD type) {
  for (const Event& event : events) {
    if (event.type != type) continue;
    if (deferred.load()) pending.store(true);
    ::AcquireSRWLockExclusive(&deferral);
    removeListedFiles(removeName);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), event.diagnostic,
                static_cast<DWORD>(std::strlen(event.diagnostic)), &written, nullptr);
    // At once, like _exit: no run-time clean-up on this thread while the
    // run's thread may be in the middle of a line. Every line written is
    // already with the system.
    ::TerminateProcess(::GetCurrentProcess(), event.status);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void catchInterrupts() { ::SetConsoleCtrlHandler(endOnInterrupt, TRUE); }

// Deferrals nest, on the one thread that writes the program's files; the
// lock is held from the outermost to its end.
void deferInterrupts() {
  if (depth.fetch_add(1) != 0) return;
  deferred.store(true);
  ::AcquireSRWLockExclusive(&deferral);
}

void allowInterrupts() {
  if (depth.fetch_sub(1) != 1) return;
  deferred.store(false);
  ::ReleaseSRWLockExclusive(&deferral);
  // An interrupt that waited ends the process before the run goes on.
  if (pending.load()) ::Sleep(INFINITE);
}
