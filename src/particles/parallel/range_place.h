// The place stage of a parallel read: once the prefix over the ranges
// gives each range the realization and slot of its first record, each
// range's doses (and weights) go to their slots in the table, on whichever
// thread is free, as the record-by-record reader would have stored them.
#pragma once

#include <cstdint>

#include "particles/dose_table.h"
#include "particles/parallel/range_prefix.h"

// The doses (and weights) of a range's records, into their slots from
// `start` on, closing a realization at each of the scan's closings or,
// under count:N (closeEvery > 0), at its closing slot; the scan's copy is
// given back.
void placeRange(RangeScan& scan, const RangeStart& start, int32_t closeEvery, DoseTable& table);

// Asks for the slots that the prefix says the ranges will fill as huge
// pages where they cover whole ones, before the doses are placed.
void adviseFilledSlots(DoseTable& table, const RangePrefix& prefix);
