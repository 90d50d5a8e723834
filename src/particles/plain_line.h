// A plain record read in one pass from its line's first byte to its LF,
// before the line is cut: the numbers by their shape (input/number_shape.h),
// the texts as readPlainRecord reads them, and the line's end where the
// record's name ends, so that no search for the LF runs over the bytes
// first. It takes only the solver's own lines: fourteen numbers of a shape
// each followed by a blank (the dose by a blank or the ")" of the record),
// the two texts, and then nothing but blanks before the LF. Every other
// line, and every line that ends outside the bytes read, is left to be cut
// and read by readPlainRecord, the reference, so that a line read here is
// one that readPlainRecord reads to the very same record.
//
// Performance-critical (bench/run): every record of a solver's file passes
// here first, on one thread and in the parallel reader's scan.
#pragma once

#include <cstddef>

#include "input/number_shape.h"
#include "input/number_token.h"
#include "particles/plain_record.h"
#include "particles/record_format.h"

namespace plainLine {

// The number at p where it has a shape: q at its first digit, p after it.
// `last` is the last place where a number's bytes and the byte after them
// may be loaded.
[[gnu::always_inline]] inline bool shapedNumber(const char*& p, const char* last,
                                                numberShape::Shape& shape, const char*& q) {
  q = p + (*p == '-' ? 1 : 0);
  if (q > last || !numberShape::hasShape(q, shape)) return false;
  p = q + shape.length();
  return true;
}

// Passes over the blanks at p, false where there is none.
[[gnu::always_inline]] inline bool passBlanks(const char*& p) {
  if (!plainRecord::isBlank(*p)) return false;
  do ++p;
  while (plainRecord::isBlank(*p));
  return true;
}

// The value of a shaped number, false where it does not convert.
[[gnu::always_inline]] inline bool shapedValue(const char* begin, const char* q,
                                               const numberShape::Shape& shape, float& value) {
  const NumberToken token = numberShape::shapedToken(begin, q, shape);
  // toFloat's first path, inline: a position or a dose takes it.
  return (token.mantissa != 0 &&
          nearestFloatByDouble(token.mantissa, token.exponent, token.negative, value)) ||
         toFloat(token, value) == TokenFault::None;
}

// The LF of a line whose last text ended at p, or nullptr where anything
// but blanks (and a CR before the LF) follows it, or the LF is the one
// written after the bytes read, at dataEnd. `textLength` is the text's,
// less its CR where the line's CR ended it.
[[gnu::always_inline]] inline const char* lineFeedAfter(const char* p, const char* dataEnd,
                                                        std::size_t& textLength) {
  if (*p == '\n') {
    // A CR is no end of a text; the line's own CR before its LF is no part
    // of the line, so none of the text either.
    if (p[-1] == '\r' && --textLength == 0) return nullptr;
  } else {
    while (plainRecord::isBlank(*p)) ++p;
    if (*p == '\r' && p[1] == '\n') ++p;
  }
  return *p == '\n' && p != dataEnd ? p : nullptr;
}

}  // namespace plainLine

// Reads the plain record that begins at `line`, every byte of which up to
// `dataEnd` is read, with an LF written at dataEnd; every byte before
// `readable` may be loaded. True for a line of the solver's own form, with
// `record` as readPlainRecord reads that line and `lineFeed` at its LF;
// false, with `record` partly written, for any other line.
[[gnu::always_inline]] inline bool readPlainLine(const char* line, const char* dataEnd,
                                                 const char* readable, PlainRecord& record,
                                                 const char*& lineFeed) {
  using namespace plainLine;
  // A lead of fewer than two bytes makes a short line, the reader's fault.
  if (line[0] == '\n' || line[1] == '\n') return false;
  const char* const last = readable - (numberShape::shapeBytes + 1);
  const char* p = line + recordLeadLength;
  while (plainRecord::isBlank(*p)) ++p;
  numberShape::Shape shape;
  const char* q;
  for (float& coordinate : record.position) {
    const char* const begin = p;
    if (!shapedNumber(p, last, shape, q) || !shapedValue(begin, q, shape, coordinate) ||
        !passBlanks(p))
      return false;
  }
  for (int i = positionValueCount; i < numbersBeforeDose; ++i)
    if (!shapedNumber(p, last, shape, q) || !passBlanks(p)) return false;
  record.doseAt = p;
  if (!shapedNumber(p, last, shape, q) || (*p != ')' && !plainRecord::isBlank(*p)) ||
      !shapedValue(record.doseAt, q, shape, record.dose))
    return false;
  const char* shortText;
  std::size_t shortTextLength;
  if (!plainRecord::readText(p, shortText, shortTextLength) ||
      !plainRecord::readText(p, record.name, record.nameLength))
    return false;
  lineFeed = lineFeedAfter(p, dataEnd, record.nameLength);
  record.joined = false;
  return lineFeed != nullptr;
}
