// How many threads read the particle file: the value of UVRED_THREADS when
// it is a whole number from 1 to maxReadingThreads (1 reads record by record
// on one thread), otherwise as many as the process may run at once. An
// empty value counts as none. A batch's --threads N comes before either.
// The reader itself uses no more than one thread for every 8 MB of records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/worker_threads.h"  // threadsForDoses, for the callers that size work by doses

inline constexpr int maxReadingThreads = 1024;

// The count that `text` names: a whole number from 1 to maxReadingThreads,
// in decimal digits alone; 0 for anything else.
int threadCount(const std::string& text);

struct ThreadChoice {
  int threads = 1;
  std::string warning;  // for a value that is not a thread count: why it was ignored, with LF
};

// setting is the environment variable's value, or nullptr when it is unset.
ThreadChoice chooseReadingThreads(const char* setting, int usableProcessors);

// The choice for this process, from its environment and its processors.
ThreadChoice readingThreads();
