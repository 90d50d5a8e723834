// A record of the solver's own layout read in one pass from its line's
// first byte to its LF, before the line is cut, as plain_line.h reads the
// default layout's: each number by its shape (input/number_shape.h), what
// is done with it looked up in the column plan made once from the format,
// and the line's end found where the record ends. It takes only a whole
// record whose every number has a shape and is followed by a blank (the
// last by a blank or the record's ")"), whose kept values are sound, and
// which ends before the bytes read do; every other line is left to be cut
// and read by readColumnRecord, the reference, so that a line read here is
// one that readColumnRecord reads to the very same record.
//
// Performance-critical (bench/run --dose): every record of a file read
// with --dose passes here first, on one thread and in the parallel scan.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "input/number_shape.h"
#include "particles/column_record.h"
#include "particles/dose_table.h"
#include "particles/plain_line.h"
#include "particles/record_format.h"

// What is done with each column's number: nothing but the check of its
// shape, or one or more of these.
enum ColumnUse : uint8_t {
  checkedOnly = 0,
  doseUse = 1,
  weightUse = 2,
  timeUse = 4,
  positionUse = 8,
};

struct ColumnPlan {
  std::vector<uint8_t> uses;  // one a column
};

inline ColumnPlan columnPlanOf(const ColumnFormat& format) {
  ColumnPlan plan;
  plan.uses.assign(static_cast<std::size_t>(format.numbers > 0 ? format.numbers : 0), checkedOnly);
  const auto use = [&plan](int32_t column, ColumnUse what) {
    if (column >= 0 && static_cast<std::size_t>(column) < plan.uses.size())
      plan.uses[static_cast<std::size_t>(column)] |= what;
  };
  use(format.dose, doseUse);
  use(format.weight, weightUse);
  use(format.time, timeUse);
  if (format.position)
    for (int32_t column = 0; column < positionValueCount; ++column) use(column, positionUse);
  return plan;
}

namespace columnLine {

// A kept number's value into the record, false where readColumnRecord
// finds a fault in it.
[[gnu::always_inline]] inline bool keep(uint8_t use, float value, int32_t column,
                                        ColumnRecord& record) {
  if ((use & doseUse) != 0) {
    if (!isDose(value)) return false;
    record.dose = value;
  }
  if ((use & weightUse) != 0) {
    if (!(value >= 0.0f) || !std::isfinite(value)) return false;
    record.weight = value;
  }
  if ((use & timeUse) != 0) record.time = value;
  if ((use & positionUse) != 0) record.position[column] = value;
  return true;
}

}  // namespace columnLine

// Reads the record that begins at `line`, every byte of which up to
// `dataEnd` is read, with an LF written at dataEnd; every byte before
// `readable` may be loaded. True for a whole record of the solver's form,
// with `record` as readColumnRecord reads that line and `lineFeed` at its
// LF; false, with `record` partly written, for any other line.
[[gnu::always_inline]] inline bool readColumnLine(const char* line, const char* dataEnd,
                                                  const char* readable, const ColumnPlan& plan,
                                                  ColumnRecord& record, const char*& lineFeed) {
  using namespace columnRecord;
  const char* p = skipId(skipId(skipBlanks(line)));
  if (p[0] != '(' || p[1] != '(') return false;
  p += 2;
  const char* const last = readable - (numberShape::shapeBytes + 1);
  numberShape::Shape shape;
  const auto numbers = static_cast<int32_t>(plan.uses.size());
  p = skipBlanks(p);
  for (int32_t column = 0; column < numbers; ++column) {
    const char* const begin = p;
    const char* q;
    if (!plainLine::shapedNumber(p, last, shape, q)) return false;
    const uint8_t use = plan.uses[static_cast<std::size_t>(column)];
    float value;
    if (use != checkedOnly && (!plainLine::shapedValue(begin, q, shape, value) ||
                               !columnLine::keep(use, value, column, record)))
      return false;
    if (!plainLine::passBlanks(p) && *p != ')') return false;
  }
  p = skipBlanks(p);
  if (*p != ')') return false;
  p = skipBlanks(p + 1);
  const char* const name = p;
  while (!nameEnds.ends[static_cast<unsigned char>(*p)]) ++p;
  record.name = name;
  record.nameLength = static_cast<std::size_t>(p - name);
  if (*p == '\n') {
    // Only "((<numbers>)" alone ends at its name, which is then empty: the
    // line's CR, no end of a name, is no part of the line either.
    if (record.nameLength > 0 && p[-1] == '\r') --record.nameLength;
    if (record.nameLength != 0) return false;
  } else {
    p = skipBlanks(p);
    if (*p != ')') return false;
    p = skipBlanks(p + 1);
    if (*p == '\r' && p[1] == '\n') ++p;
  }
  lineFeed = p;
  return *p == '\n' && p != dataEnd;
}
