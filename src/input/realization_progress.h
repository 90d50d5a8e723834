// How the particle file reader reports upward without knowing who shows it
// or how: each completed realization, once, in order; and the bytes of the
// file read so far, once per block the line source reads. Neither is on the
// per-record path, which pays one comparison for the second.
#pragma once

#include <cstdint>

class RealizationProgress {
 public:
  // Realization `realization` holds `count` particles. `last` is set for the
  // one that the end of the file closed.
  virtual void realizationClosed(int32_t realization, int32_t count, bool last) = 0;

  // The file's first `bytes` bytes are read: called at the first record
  // after each block the line source has read.
  virtual void particleBytesRead(int64_t /*bytes*/) {}

 protected:
  ~RealizationProgress() = default;
};
