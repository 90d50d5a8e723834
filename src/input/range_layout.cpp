/*
 * Chains the scans of consecutive ranges into one running realization and slot, so each range
 * learns where its first record goes.
 */
#include "input/range_layout.h"

#include <algorithm>

RangeLayout layOutRanges(const std::vector<RangeScan>& scans) {
  RangeLayout layout;
  int32_t& r = layout.realization;
  int32_t& j = layout.slot;
  for (const RangeScan& scan : scans) {
    layout.starts.push_back({r, j});
    int64_t next = 0;  // index of the record that fills slot j
    for (const int64_t closing : scan.closings) {
      // From slot 1, a closing at record 3 gives j = 4 and a count of 3.
      j += static_cast<int32_t>(closing - next);
      layout.closedCounts.push_back(j - 1);
      layout.neededSlots = std::max(layout.neededSlots, j);
      ++r;
      j = 2;
      next = closing + 1;
    }
    j += static_cast<int32_t>(scan.records - next);
    layout.records += scan.records;
    if (scan.lastOffset >= 0) layout.lastOffset = scan.lastOffset;
    if (scan.stopped) {
      layout.stopped = true;
      break;
    }
  }
  return layout;
}
