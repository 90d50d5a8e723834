// One record of a sample file in the solver's own format, on one line:
//   [<id> <id>] (( <N numbers> ) [<name>] )
// or, as users' rewritten files have it, "(( <N numbers> )" alone;
// the numbers separated by any run of blanks or tabs, "((" with or without
// a blank after it, the two integers before it written by sampling routines
// run in parallel. Lines that are not records but belong to such a file are
// passed over: blank lines, a lone ")", and a header pair repeated where
// another file was appended (each header line as the file's own). Every
// other line is a fault at its column.
//
// Only the dose, the weight, the residence time where one is asked for and,
// when the position splits the realizations, x, y and z are converted; the
// other numbers are only checked to convert, without converting any that
// cannot fail.
//
// Performance-critical (bench/run --dose): every record of a file read with
// --dose passes here, on one thread and in the scan of a parallel read.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "input/number_token.h"
#include "input/solver_number_check.h"
#include "particles/dose_table.h"
#include "particles/plain_record.h"
#include "particles/record_format.h"

// What the record scanner needs of the file's header and the options.
struct ColumnFormat {
  int32_t numbers = 0;    // N
  int32_t dose = 0;       // 0-based column indices
  int32_t weight = -1;    // -1: every particle weighs 1
  int32_t time = -1;      // -1: no residence time is read
  bool position = false;  // x, y and z are converted (the first columns)
  std::string firstHeaderLine;
  std::string secondHeaderLine;
};

enum class ColumnLine : uint8_t { Record, Passed, Fault };

enum class ColumnFault : uint8_t {
  None,
  NotARecord,    // at: the line's first text
  FewerNumbers,  // at: where the next number was to begin; count: numbers read
  NotANumber,    // at: the token; token: its fault
  MoreNumbers,   // at: the first number beyond N
  NotClosed,     // at: what stands where ")" was to
  NotAWeight,    // at: the weight's token, negative
  NotADose,      // at: the dose's token, negative
};

struct ColumnRecord {
  float dose = 0.0f;
  float weight = 1.0f;
  float time = 0.0f;
  float position[positionValueCount] = {};
  const char* name = nullptr;  // in the line
  std::size_t nameLength = 0;
  // The fault of a line that is no record.
  ColumnFault fault = ColumnFault::None;
  const char* at = nullptr;
  int32_t count = 0;
  TokenFault token = TokenFault::None;
};

namespace columnRecord {

// What ends a record's name: a blank, a tab, its ")" and the line's LF.
inline constexpr plainRecord::TextEnds nameEnds = plainRecord::textEndsOf(" \t)\n");

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

inline const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

// An unsigned integer followed by a blank, as a sampling routine's id.
inline const char* skipId(const char* p) {
  const char* q = p;
  while (*q >= '0' && *q <= '9') ++q;
  return q != p && isBlank(*q) ? skipBlanks(q) : p;
}

inline ColumnLine fault(ColumnRecord& record, ColumnFault kind, const char* at) {
  record.fault = kind;
  record.at = at;
  return ColumnLine::Fault;
}

// The number token at p: its fault, None when it is one. What ends it is
// not looked at: anything but a blank, a tab or the record's ")" fails as
// the next token or as the record's end.
[[gnu::always_inline]] inline TokenFault scanColumnNumber(const char* p, const char* end,
                                                          NumberToken& token) {
  if (plainRecord::scanSolverNumber(p, end, token)) return TokenFault::None;
  if (!startsNumberToken(p)) return TokenFault::Syntax;
  token = scanNumberToken(p);
  return token.fault;
}

// The first column from `column` on that is converted; N where none is.
[[gnu::always_inline]] inline int32_t nextConverted(const ColumnFormat& format, int32_t column) {
  if (format.position && column < positionValueCount) return column;
  int32_t next = format.numbers;
  if (format.dose >= column) next = format.dose;
  if (format.weight >= column && format.weight < next) next = format.weight;
  if (format.time >= column && format.time < next) next = format.time;
  return next;
}

}  // namespace columnRecord

// Reads the line of `length` characters, followed by its LF. Record: the
// record's values are in `record`; Passed: a line an appended or rewritten
// file holds between records; Fault: record.fault says what and where.
[[gnu::always_inline]] inline ColumnLine readColumnRecord(const char* line, std::size_t length,
                                                          const ColumnFormat& format,
                                                          ColumnRecord& record) {
  using namespace columnRecord;
  const char* p = skipId(skipId(skipBlanks(line)));
  if (p[0] != '(' || p[1] != '(') {
    const char* text = skipBlanks(line);
    if (*text == '\n') return ColumnLine::Passed;
    if (*text == ')' && *skipBlanks(text + 1) == '\n') return ColumnLine::Passed;
    if (*text == '(' && ((length == format.firstHeaderLine.size() &&
                          std::memcmp(line, format.firstHeaderLine.data(), length) == 0) ||
                         (length == format.secondHeaderLine.size() &&
                          std::memcmp(line, format.secondHeaderLine.data(), length) == 0)))
      return ColumnLine::Passed;
    return fault(record, ColumnFault::NotARecord, text);
  }
  p += 2;
  int32_t column = 0;
  int32_t vectorFrom = 0;  // the first column the vector check may try
  for (int32_t converted = nextConverted(format, column); column < format.numbers; ++column) {
    p = skipBlanks(p);
    if (column != converted && column >= vectorFrom) {
      const int32_t confirmed = solverNumberCheck()(line, p, line + length, converted - column);
      // The number after those confirmed is the scalar check's.
      vectorFrom = column + confirmed + 1;
      if (confirmed > 0) {
        column += confirmed - 1;
        continue;
      }
    }
    NumberToken token;
    if (column != converted && plainRecord::solverNumberConverts(p, line + length, token)) {
      p = token.end;
      continue;
    }
    const TokenFault scanned = scanColumnNumber(p, line + length, token);
    if (scanned != TokenFault::None) {
      if (*p == ')' || *p == '\n') {
        record.count = column;
        return fault(record, ColumnFault::FewerNumbers, p);
      }
      record.token = scanned;
      return fault(record, ColumnFault::NotANumber, p);
    }
    if (column != converted) {
      if (const TokenFault checked = checkToFloat(token); checked != TokenFault::None) {
        record.token = checked;
        return fault(record, ColumnFault::NotANumber, p);
      }
      p = token.end;
      continue;
    }
    float value;
    if (const TokenFault fault = toFloat(token, value); fault != TokenFault::None) {
      record.token = fault;
      return columnRecord::fault(record, ColumnFault::NotANumber, p);
    }
    if (column == format.dose) {
      if (!isDose(value)) return fault(record, ColumnFault::NotADose, p);
      record.dose = value;
    }
    if (column == format.weight) {
      // A weight must count a particle in, however little: a negative one
      // would take it out of its realization's mean.
      if (!(value >= 0.0f) || !std::isfinite(value))
        return fault(record, ColumnFault::NotAWeight, p);
      record.weight = value;
    }
    // A time is any number: the conversion has refused what is not one.
    if (column == format.time) record.time = value;
    if (format.position && column < positionValueCount) record.position[column] = value;
    converted = nextConverted(format, column + 1);
    p = token.end;
  }
  p = skipBlanks(p);
  if (*p != ')') {
    NumberToken token;
    if (scanColumnNumber(p, line + length, token) == TokenFault::None)
      return fault(record, ColumnFault::MoreNumbers, p);
    return fault(record, ColumnFault::NotClosed, p);
  }
  p = skipBlanks(p + 1);
  const char* name = p;
  while (!nameEnds.ends[static_cast<unsigned char>(*p)]) ++p;
  record.name = name;
  record.nameLength = static_cast<std::size_t>(p - name);
  // "((<numbers>)" alone, as users' own rewriting scripts write a record
  // without its name, is whole.
  if (*p == '\n' && p == name) return ColumnLine::Record;
  p = skipBlanks(p);
  if (*p != ')') return fault(record, ColumnFault::NotClosed, p);
  p = skipBlanks(p + 1);
  if (*p != '\n') return fault(record, ColumnFault::NotClosed, p);
  return ColumnLine::Record;
}
