#include "particles/parallel/range_prefix.h"

#include <algorithm>
#include <cstring>

#include "particles/column_split.h"
#include "particles/realization_closing.h"

void layOutRange(RangeLayout& layout, const RangeScan& scan) {
  int32_t& r = layout.realization;
  int32_t& j = layout.slot;
  layout.starts.push_back({r, j});
  if (layout.closeEvery > 0) {
    const int32_t full = closingSlot(layout.closeEvery);
    for (int64_t left = scan.records; left > 0;) {
      if (j == full) {
        layout.closedCounts.push_back(closeRealization(r, j, layout.neededSlots));
        --left;
        continue;
      }
      const int64_t filled = std::min<int64_t>(left, full - j);
      j += static_cast<int32_t>(filled);
      left -= filled;
    }
  } else {
    int64_t next = 0;  // index of the record that fills slot j
    for (const int64_t closing : scan.closings) {
      j += static_cast<int32_t>(closing - next);
      layout.closedCounts.push_back(closeRealization(r, j, layout.neededSlots));
      next = closing + 1;
    }
    j += static_cast<int32_t>(scan.records - next);
  }
  layout.records += scan.records;
  layout.lines += scan.lines;
  if (scan.records > 0 || scan.lines > 0) layout.endOffset = scan.endOffset;
  if (scan.records > 0)
    std::memcpy(layout.lastPosition, scan.lastPosition, sizeof layout.lastPosition);
  layout.stopped = scan.stopped;
}
