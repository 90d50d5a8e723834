/*
 * Carries the realization and slot across the ranges, taken in file order, so that each range's
 * start follows from record counts and closings alone, before its doses are placed.
 */
#include "particles/parallel/range_prefix.h"

#include <algorithm>
#include <cstring>

#include "particles/column_split.h"
#include "particles/realization_closing.h"

void extendPrefix(RangePrefix& prefix, const RangeScan& scan) {
  int32_t& r = prefix.realization;
  int32_t& j = prefix.slot;
  prefix.starts.push_back({r, j});
  if (prefix.closeEvery > 0) {
    const int32_t full = closingSlot(prefix.closeEvery);
    for (int64_t left = scan.records; left > 0;) {
      if (j == full) {
        prefix.closedCounts.push_back(closeRealization(r, j, prefix.neededSlots));
        --left;
        continue;
      }
      // Stops at the closing slot: from slot 8 with full at 10, five records take j to 10 and
      // leave three, the first of which closes.
      const int64_t filled = std::min<int64_t>(left, full - j);
      j += static_cast<int32_t>(filled);
      left -= filled;
    }
  } else {
    int64_t next = 0;  // index of the record that fills slot j
    for (const int64_t closing : scan.closings) {
      // From slot 5, a first closing at record 3 gives slot 8, the closing record's own.
      j += static_cast<int32_t>(closing - next);
      prefix.closedCounts.push_back(closeRealization(r, j, prefix.neededSlots));
      next = closing + 1;
    }
    j += static_cast<int32_t>(scan.records - next);
  }
  prefix.records += scan.records;
  prefix.lines += scan.lines;
  // An empty range keeps the offset reached before it.
  if (scan.records > 0 || scan.lines > 0) prefix.endOffset = scan.endOffset;
  if (scan.records > 0)
    std::memcpy(prefix.lastPosition, scan.lastPosition, sizeof prefix.lastPosition);
  prefix.stopped = scan.stopped;
}
