#include "base/interrupt_removals.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "base/interrupts.h"

namespace {

// Every output of a batch open at once, the report and a new report file
// the run created, with room for outputs to come.
constexpr int listed = 64;

std::atomic<char*> names[listed];
// Set once a handler has begun to remove: from then on a name is never
// freed, since the handler may be reading it on another thread.
std::atomic<bool> removing{false};

}  // namespace

int removeOnInterrupt(const std::string& name) {
  char* copy = new char[name.size() + 1];
  std::memcpy(copy, name.c_str(), name.size() + 1);
  for (int ticket = 0; ticket < listed; ++ticket) {
    char* empty = nullptr;
    if (names[ticket].compare_exchange_strong(empty, copy)) return ticket;
  }
  delete[] copy;
  return -1;
}

void forgetOnInterrupt(int ticket) {
  if (ticket < 0 || ticket >= listed) return;
  char* name = names[ticket].exchange(nullptr);
  if (!removing.load()) delete[] name;
}

void removeListedFiles(void (*remove)(const char* name)) {
  removing.store(true);
  for (std::atomic<char*>& slot : names)
    if (const char* name = slot.load()) remove(name);
}
