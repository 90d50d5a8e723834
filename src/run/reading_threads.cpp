#include "run/reading_threads.h"

#include <cstdlib>
#include <cstring>

#include "base/os.h"
#include "input/reader_diagnostics.h"

int threadCount(const std::string& text) {
  int value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= maxReadingThreads; ++i)
    value = value * 10 + (text[i] - '0');
  return i == text.size() && value >= 1 && value <= maxReadingThreads ? value : 0;
}

ThreadChoice chooseReadingThreads(const char* setting, int usableProcessors) {
  ThreadChoice choice;
  choice.threads = usableProcessors < 1 ? 1 : usableProcessors;
  if (setting == nullptr || *setting == '\0') return choice;
  if (const int value = threadCount(setting)) {
    choice.threads = value;
    return choice;
  }
  // The value is shown escaped, so that the warning stays one line.
  choice.warning = "uvred: UVRED_THREADS=" + excerpt(setting, std::strlen(setting)) +
                   " is not a thread count from 1 to " + std::to_string(maxReadingThreads) +
                   "; reading with " + std::to_string(choice.threads) + "\n";
  return choice;
}

ThreadChoice readingThreads() {
  // The one setting the program takes from its environment; the standard
  // library reads it alike everywhere.
  return chooseReadingThreads(std::getenv("UVRED_THREADS"), os::usableProcessors());
}
