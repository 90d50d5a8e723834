// How the particle file reader reports a completed realization upward
// without knowing who shows it or how: once per realization, in order, off
// the per-record path.
#pragma once

#include <cstdint>

class RealizationProgress {
 public:
  // Realization `realization` holds `count` particles. `last` is set for the
  // one that the end of the file closed.
  virtual void realizationClosed(int32_t realization, int32_t count, bool last) = 0;

 protected:
  ~RealizationProgress() = default;
};
