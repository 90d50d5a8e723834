// Where a realization of a sample file in the solver's own layout begins: at
// a record at the first record's position, at a record of the first record's
// name, or every `count` records. The first record of the file opens
// realization 1 under every rule. Position and name are told by the record
// itself, here, wherever it is read. A count is told by the slot a record
// fills, which a parallel read knows only once the ranges before it are laid
// out: its prefix and placing passes ask closingSlot, as the record-by-record
// reader does through startsRealization.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "particles/column_record.h"
#include "particles/record_state.h"

enum class SplitRule : uint8_t { Position, Name, Count };

struct ColumnSplit {
  SplitRule rule = SplitRule::Position;
  int32_t count = 0;          // for SplitRule::Count
  std::string referenceName;  // for SplitRule::Name: the first record's
};

// Takes the reference (position or name) from the file's first record.
inline void startSplit(ColumnSplit& split, RecordState& state, const ColumnRecord& record) {
  if (split.rule == SplitRule::Position)
    std::memcpy(state.reference, record.position, sizeof state.reference);
  else if (split.rule == SplitRule::Name)
    split.referenceName.assign(record.name, record.nameLength);
}

// The slot whose record closes a realization under count:N: the record
// after the realization's N, which opens the next.
inline int32_t closingSlot(int32_t count) { return count + 1; }

// Whether a later record, read into slot `slot` of the open realization,
// closes it and opens the next.
inline bool startsRealization(const ColumnSplit& split, const RecordState& state,
                              const ColumnRecord& record, int32_t slot) {
  switch (split.rule) {
    case SplitRule::Position: return atReference(state, record.position);
    case SplitRule::Name:
      return record.nameLength == split.referenceName.size() &&
             std::memcmp(record.name, split.referenceName.data(), record.nameLength) == 0;
    case SplitRule::Count: return slot == closingSlot(split.count);
  }
  return false;
}
