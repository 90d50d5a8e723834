// The place stage of a parallel read: as soon as the prefix over the ranges
// gives a range the realization and slot of its first record, the range's
// doses (and weights) go to their slots in the table, on whichever thread
// is free, as the record-by-record reader would have stored them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "particles/dose_table.h"
#include "particles/parallel/range_prefix.h"

// The doses (and weights) of a range's records, into their slots from
// `start` on, closing a realization at each of the scan's closings or,
// under count:N (closeEvery > 0), at its closing slot; the scan's copy is
// given back.
void placeRange(RangeScan& scan, const RangeStart& start, int32_t closeEvery, DoseTable& table);

// How far the slots the prefix has passed have been asked for as huge
// pages: the realizations taken in, and the run of filled slots, in bytes
// from the table's start, that the last of them ends.
struct FilledSlotAdvice {
  int32_t closed = 0;
  std::size_t runStart = 0;
  std::size_t runEnd = 0;
};

// Asks for the slots that the prefix says its ranges fill as huge pages,
// where they cover whole ones: called each time the prefix has grown,
// before the new ranges' doses are placed, with the same `advice`.
void adviseFilledSlots(DoseTable& table, const RangePrefix& prefix, FilledSlotAdvice& advice);
