// The record formats a parallel read knows, as its scan reads them
// (parallel_reader.cpp): `first` takes the split's reference from the
// file's first record; `scan` reads a line whole and says whether it is a
// record, with its dose and weight, and whether it closes a realization. A
// realization closes at the scans' closings, or every closeEvery records.
// Where `shaped`, `scanUnread` first tries the unread bytes as a line of
// the solver's own form, finding its end as it reads it; a line it does
// not take is cut and read by `scan`, the reference.
//
// Performance-critical (bench/run): every line of a file read in parallel
// passes here once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/cpu_features.h"
#include "input/line_cut.h"
#include "particles/column_line.h"
#include "particles/column_record.h"
#include "particles/column_split.h"
#include "particles/dose_table.h"
#include "particles/parallel/range_lines.h"
#include "particles/plain_line.h"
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
  bool shaped = vectorLevel() != VectorLevel::Scalar;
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
  [[gnu::always_inline]] bool scanUnread(const UnreadBytes& unread, const RecordState& state,
                                         LineScan& scanned, const char*& lineFeed) const {
    PlainRecord record;
    if (!readPlainLine(unread.begin, unread.dataEnd, unread.readable, record, lineFeed) ||
        !isDose(record.dose))
      return false;
    scanned.dose = record.dose;
    scanned.closes = atReference(state, record.position);
    std::memcpy(scanned.position, record.position, sizeof scanned.position);
    return true;
  }
};

// The solver's own layout, one record a line (column_record.h).
struct ColumnScan {
  const ColumnFormat& format;
  ColumnSplit& split;
  int32_t closeEvery = 0;
  bool shaped = vectorLevel() != VectorLevel::Scalar;
  ColumnPlan plan;
  ColumnScan(const ColumnFormat& checked, ColumnSplit& rule)
      : format(checked),
        split(rule),
        closeEvery(rule.rule == SplitRule::Count ? rule.count : 0),
        plan(columnPlanOf(checked)) {}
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
    return took(record, state, scanned);
  }
  [[gnu::always_inline]] bool scanUnread(const UnreadBytes& unread, const RecordState& state,
                                         LineScan& scanned, const char*& lineFeed) const {
    ColumnRecord record;
    if (!readColumnLine(unread.begin, unread.dataEnd, unread.readable, plan, record, lineFeed) ||
        (split.rule == SplitRule::Name && record.nameLength == 0))
      return false;
    (void)took(record, state, scanned);
    return true;
  }
  [[gnu::always_inline]] LineKind took(const ColumnRecord& record, const RecordState& state,
                                       LineScan& scanned) const {
    scanned.dose = record.dose;
    scanned.weight = record.weight;
    scanned.time = record.time;
    scanned.closes = split.rule != SplitRule::Count && startsRealization(split, state, record, 0);
    std::memcpy(scanned.position, record.position, sizeof scanned.position);
    return LineKind::Record;
  }
};

// The range's next line scanned, its kind in `kind`; false after the
// range's last line, at the end of the file, and when lines.failed is set.
template <typename Scan>
[[gnu::always_inline]] inline bool nextLineScanned(const Scan& lineScan, RangeLines& lines,
                                                   const RecordState& state, LineScan& scanned,
                                                   LineKind& kind) {
  if (lineScan.shaped) {
    const UnreadBytes unread = unreadRangeBytes(lines);
    const char* lineFeed = nullptr;
    if (unread.begin != nullptr && lineScan.scanUnread(unread, state, scanned, lineFeed)) {
      takeRangeLine(lines, lineFeed);
      kind = LineKind::Record;
      return true;
    }
  }
  if (!nextRangeLine(lines)) return false;
  kind = lineScan.scan(lines.line, lines.length, state, scanned);
  return true;
}
