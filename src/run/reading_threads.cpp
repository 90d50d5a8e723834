#include "run/reading_threads.h"

#include <cstdlib>

#include "base/os.h"

ThreadChoice chooseReadingThreads(const char* setting, int usableProcessors) {
  ThreadChoice choice;
  choice.threads = usableProcessors < 1 ? 1 : usableProcessors;
  if (setting == nullptr || *setting == '\0') return choice;
  int value = 0;
  const char* p = setting;
  for (; *p >= '0' && *p <= '9' && value <= maxReadingThreads; ++p) value = value * 10 + (*p - '0');
  if (*p == '\0' && value >= 1 && value <= maxReadingThreads) {
    choice.threads = value;
    return choice;
  }
  choice.warning = "uvred: UVRED_THREADS=\"" + std::string(setting) +
                   "\" is not a thread count from 1 to " + std::to_string(maxReadingThreads) +
                   "; reading with " + std::to_string(choice.threads) + "\n";
  return choice;
}

ThreadChoice readingThreads() {
  // The one setting the program takes from its environment; the standard
  // library reads it alike everywhere.
  return chooseReadingThreads(std::getenv("UVRED_THREADS"), os::usableProcessors());
}
