// The prefix over the ranges of a particle file read in parallel: from what
// a scan found in each range on its own (how many plain records it
// holds before any line that is not one, and which of them lie at the
// reference position), the realization and slot of every range's first
// record, the count of every realization closed, and the state where the
// plain records end. A range's records continue the realization in which
// the range before left off; each record at the reference position closes
// it and becomes slot 1 of the next, as it does record by record.
#pragma once

#include <cstdint>
#include <vector>

#include "particles/record_format.h"

struct RangeScan {
  int64_t records = 0;  // plain records from the range's first line on
  // The lines they span: the records and the lines passed over between them
  // (blank lines and repeated headers of a file in the solver's own layout).
  int64_t lines = 0;
  std::vector<int64_t> closings;  // their indices at the reference position, ascending
  // Their doses, in file order, their weights where the file is read with a
  // weight column and their residence times where with a time column: all
  // the placing of the records needs.
  std::vector<float> doses;
  std::vector<float> weights;
  std::vector<float> times;
  bool stopped = false;  // a line that is not plain follows them
  // Of the last line, where any: the offset in the file of the line after
  // it; and the last record's position.
  int64_t endOffset = -1;
  float lastPosition[positionValueCount] = {};
};

struct RangeStart {
  int32_t realization = 1;
  int32_t slot = 1;
};

struct RangePrefix {
  std::vector<RangeStart> starts;               // of each range up to the first stopped one
  std::vector<int32_t> closedCounts;            // the counts of realizations 1, 2, ... that closed
  int64_t records = 0;                          // plain records in the prefix, from the first on
  int64_t lines = 0;                            // the lines they span
  bool stopped = false;                         // a line that is not plain follows them
  int64_t endOffset = -1;                       // of the line after the last of them; -1 for none
  float lastPosition[positionValueCount] = {};  // the last one's
  // Where the next record goes, and the most slots a realization needed,
  // counting its closing record.
  int32_t realization = 1;
  int32_t slot = 1;
  int32_t neededSlots = 0;
  // Set before the first range is added: a realization closes every this
  // many records, instead of at the scans' closings; 0 for none.
  int32_t closeEvery = 0;
};

// Adds the next range in file order after those of `prefix`, which has not
// stopped, so that the prefix grows as the ranges from the first on are
// scanned. The file's first record (the first range's first, which is at
// the reference position by definition) is no closing.
void extendPrefix(RangePrefix& prefix, const RangeScan& scan);
