/*
 * Moves the realization and slot counters across one range's records using only the indices of its
 * closing records, so ranges must be laid out in file order.
 */
#include "particles/range_layout.h"

#include <cstring>

#include "particles/realization_closing.h"

void layOutRange(RangeLayout& layout, const RangeScan& scan) {
  int32_t& r = layout.realization;
  int32_t& j = layout.slot;
  layout.starts.push_back({r, j});
  int64_t next = 0;  // index of the record that fills slot j
  for (const int64_t closing : scan.closings) {
    // From slot 5, a closing at index 3 gives j = 8 and a count of 7.
    j += static_cast<int32_t>(closing - next);
    layout.closedCounts.push_back(closeRealization(r, j, layout.neededSlots));
    next = closing + 1;
  }
  j += static_cast<int32_t>(scan.records - next);
  layout.records += scan.records;
  if (scan.records > 0) {
    layout.endOffset = scan.endOffset;
    std::memcpy(layout.lastPosition, scan.lastPosition, sizeof layout.lastPosition);
  }
  layout.stopped = scan.stopped;
}
