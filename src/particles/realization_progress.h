// How the particle file reader reports upward without knowing who shows it
// or how: each completed realization, once, in order; and the bytes of the
// file read so far, now and then. Both are reported from the thread that
// called the reader. Neither is on the per-record path, which pays one
// comparison for the second.
#pragma once

#include <cstdint>

class RealizationProgress {
 public:
  // Realization `realization` holds `count` particles, reported as soon as
  // the reader knows it. `last` is set for the one that the end of the file
  // closed. What it raises ends the read and passes out of the reader.
  virtual void realizationClosed(int32_t realization, int32_t count, bool last) = 0;

  // The file's first `bytes` bytes are read, more than any count reported
  // before: on one thread at the first record after each block the line
  // source has read; on several, each time the ranges read whole, from the
  // file's first range on, reach further (a few times a thread over the
  // file).
  virtual void particleBytesRead(int64_t /*bytes*/) {}

  // The size in bytes of the file about to be read (-1 for a pipe or a
  // FIFO), told before its first bytes by a caller that opened it to size
  // its tables; the readers themselves never know it.
  virtual void particleFileSize(int64_t /*size*/) {}

 protected:
  ~RealizationProgress() = default;
};
