// Where a test cuts a particle file into the ranges of a parallel read
// (ParallelReading::cuts, offsets from the first record's first byte): at
// every line start, or at every `step`-th byte, so that the read is checked
// against the read record by record wherever a range may begin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "particles/parallel/parallel_reader.h"

inline ParallelReading cutAt(std::vector<int64_t> cuts, int threads) {
  ParallelReading parallel;
  parallel.threads = threads;
  parallel.cuts = std::move(cuts);
  return parallel;
}

// The file's two header lines come before the first record.
inline std::vector<int64_t> lineStarts(const std::string& bytes) {
  const std::size_t first = bytes.find('\n', bytes.find('\n') + 1) + 1;
  std::vector<int64_t> cuts;
  for (std::size_t i = first; i < bytes.size(); ++i)
    if (bytes[i - 1] == '\n') cuts.push_back(static_cast<int64_t>(i - first));
  return cuts;
}

inline std::vector<int64_t> everyNthByte(const std::string& bytes, int64_t step) {
  std::vector<int64_t> cuts;
  for (int64_t at = 1; at < static_cast<int64_t>(bytes.size()); at += step) cuts.push_back(at);
  return cuts;
}
