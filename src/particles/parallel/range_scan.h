// The record formats a parallel read knows, as its scan reads them
// (parallel_reader.cpp): `first` takes the split's reference from the
// file's first record; `scan` reads a line whole and says whether it is a
// record, with its dose and weight, and whether it closes a realization. A
// realization closes at the scans' closings, or every closeEvery records.
//
// Performance-critical (bench/run): every line of a file read in parallel
// passes here once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "particles/column_record.h"
#include "particles/column_split.h"
#include "particles/dose_table.h"
#include "particles/plain_record.h"
#include "particles/record_format.h"
#include "particles/record_state.h"

enum class LineKind : uint8_t { Record, Passed, Stop };

struct LineScan {
  float dose = 0.0f;
  float weight = 1.0f;
  float time = 0.0f;
  bool closes = false;
  float position[positionValueCount] = {};
};

// The default layout's plain records (plain_record.h), those without a
// name read as `nameless` says.
template <NamelessRecords nameless>
struct PlainScan {
  int32_t closeEvery = 0;
  bool first(const char* line, std::size_t length, RecordState& state) const {
    PlainRecord record;
    if (!readPlainRecord<nameless>(line, length, record) || record.joined || !isDose(record.dose))
      return false;
    std::memcpy(state.reference, record.position, sizeof state.reference);
    return true;
  }
  [[gnu::always_inline]] LineKind scan(const char* line, std::size_t length,
                                       const RecordState& state, LineScan& scanned) const {
    PlainRecord record;
    // A record joined by another, a dose that cannot be and a name taken
    // from the next line are the record-by-record reader's to warn of or
    // refuse.
    if (!readPlainRecord<nameless>(line, length, record) || record.joined || !isDose(record.dose))
      return LineKind::Stop;
    scanned.dose = record.dose;
    scanned.closes = atReference(state, record.position);
    std::memcpy(scanned.position, record.position, sizeof scanned.position);
    return LineKind::Record;
  }
};

// The solver's own layout, one record a line (column_record.h).
struct ColumnScan {
  const ColumnFormat& format;
  ColumnSplit& split;
  int32_t closeEvery = 0;
  ColumnScan(const ColumnFormat& checked, ColumnSplit& rule)
      : format(checked), split(rule), closeEvery(rule.rule == SplitRule::Count ? rule.count : 0) {}
  bool first(const char* line, std::size_t length, RecordState& state) const {
    ColumnRecord record;
    if (readColumnRecord(line, length, format, record) != ColumnLine::Record ||
        (split.rule == SplitRule::Name && record.nameLength == 0))
      return false;
    startSplit(split, state, record);
    return true;
  }
  [[gnu::always_inline]] LineKind scan(const char* line, std::size_t length,
                                       const RecordState& state, LineScan& scanned) const {
    ColumnRecord record;
    const ColumnLine kind = readColumnRecord(line, length, format, record);
    if (kind == ColumnLine::Passed) return LineKind::Passed;
    // A fault, and a record without the name that splits, are raised by the
    // record-by-record reader that takes over there.
    if (kind == ColumnLine::Fault || (split.rule == SplitRule::Name && record.nameLength == 0))
      return LineKind::Stop;
    scanned.dose = record.dose;
    scanned.weight = record.weight;
    scanned.time = record.time;
    scanned.closes = split.rule != SplitRule::Count && startsRealization(split, state, record, 0);
    std::memcpy(scanned.position, record.position, sizeof scanned.position);
    return LineKind::Record;
  }
};
