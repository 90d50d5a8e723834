// The loop over the records of a particle file read on one thread, one
// skeleton for every record format, as the parallel scan is one over the
// formats of parallel/range_scan.h. The loop keeps what every format shares: the
// progress, the slot each record fills (or scratch beyond the table's
// extents), and the realization a record closes (realization_closing.h).
// A format says what is its own:
//   bool next(LineSource&)                      the next line, false at the end
//   bool read(LineSource&, float& dose, float& weight, float& time,
//             RecordState&)                     the line read into the slot's
//                                               dose, weight and residence
//                                               time; false for a line passed
//                                               over; a fault raised as
//                                               FatalError
//   void start(RecordState&)                    the file's first record takes
//                                               the split's reference
//   bool closes(const RecordState&, int32_t j)  a later record, read into slot
//                                               j, closes the realization
// each about the record `read` read last.
//
// Performance-critical (bench/run, with and without --dose): every record
// of a file read on one thread passes here; the formats' steps are inlined
// into it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/line_source.h"
#include "particles/dose_table.h"
#include "particles/realization_closing.h"
#include "particles/realization_progress.h"
#include "particles/record_state.h"

// Reads every record after the state's, as the parallel reader hands over
// or from the first record; the last realization is left open.
template <typename Format>
void readRecordsOf(Format& format, LineSource& source, DoseTable& table,
                   RealizationProgress& progress, RecordState& state) {
  // A record beyond the table's extents is read into these and dropped.
  float spareDose = 0.0f;
  float spareWeight = 1.0f;
  float spareTime = 0.0f;
  int32_t& r = state.realization;
  int32_t& j = state.slot;
  int64_t bytesReported = state.bytesReported;
  while (format.next(source)) {
    // One comparison a record; the report itself comes once a block.
    if (source.bytesRead > bytesReported) {
      bytesReported = source.bytesRead;
      progress.particleBytesRead(bytesReported);
    }
    const bool stored = j <= table.particleSlots && r <= table.realizationSlots;
    const std::size_t slot = stored ? slotIndex(table, j, r) : 0;
    float& dose = stored ? table.doses[slot] : spareDose;
    float& weight = stored && table.weights != nullptr ? table.weights[slot] : spareWeight;
    float& time = stored && table.times != nullptr ? table.times[slot] : spareTime;
    if (!format.read(source, dose, weight, time, state)) continue;

    if (j == 1) {
      format.start(state);
      j = 2;
    } else if (format.closes(state, j)) {
      const int32_t count = closeRealization(table, r, j, state.neededSlots, dose, weight, time);
      if (r - 1 > state.realizationsReported) progress.realizationClosed(r - 1, count, false);
    } else {
      ++j;
    }
  }
}
