// A particle record in the form the solver writes it: the whole record on
// its own line, two characters of lead, then fourteen numbers and two
// unquoted texts separated by blanks or tabs. For such a line the record's
// free-form statement takes every value from this line and nothing else can
// happen: no value is null, nothing repeats, no slash ends the statement
// early, no value fails. readPlainRecord recognises these lines and reads
// them as the statement would; every other line (a comma, a quotation mark,
// a slash, a repeat count, a truth value, a record that goes on to the next
// line, a value that does not convert, a line of fewer than two characters)
// is left to the statement itself.
//
// Of a record's numbers only the position and the dose are kept: the ten
// between them are only checked to convert, as the statement would have to
// convert them; no output depends on them. Nor on the short text, which is
// only scanned.
//
// Performance-critical (bench/run): every record of a solver's file passes
// here once, on one thread or in the parallel reader's scan.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/free_form_reader.h"
#include "input/number_token.h"
#include "input/solver_number_check.h"
#include "particles/record_format.h"

struct PlainRecord {
  float position[positionValueCount];  // x, y, z
  float dose;
  const char* doseAt;  // its number in the line
  const char* name;    // in the line
  std::size_t nameLength;
  bool joined;  // a further record's "((" follows its numbers on the line, unread
};

namespace plainRecord {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The bytes that end a text, one a table entry, so that a text's end is
// found with one load a byte (bench/run).
struct TextEnds {
  bool ends[256] = {};
};

// The table of the bytes of `ends`, without the literal's own NUL.
template <std::size_t n>
constexpr TextEnds textEndsOf(const char (&ends)[n]) {
  TextEnds table;
  for (std::size_t i = 0; i + 1 < n; ++i) table.ends[static_cast<unsigned char>(ends[i])] = true;
  return table;
}

// What ends an unquoted text: blank, tab, comma, slash, NUL and the line's LF.
inline constexpr TextEnds unquotedTextEnds = textEndsOf(" \t,/\n\0");

inline bool endsText(char c) { return unquotedTextEnds.ends[static_cast<unsigned char>(c)]; }

// The unquoted text that begins at p (after its blanks) or false where the
// statement would find anything else: the line's end (the record would go on
// to the next line), a comma, a slash, a quotation mark, a repeat count r*,
// or NUL, which the statement reads as an empty text and which no solver
// writes. A text longer than the work area is a fault, so not plain either.
inline bool readText(const char*& p, const char*& text, std::size_t& length) {
  while (isBlank(*p)) ++p;
  const char c = *p;
  if (endsText(c) || c == '\'' || c == '"') return false;
  const char* q = p;
  while (*q >= '0' && *q <= '9') ++q;
  if (q != p && *q == '*') return false;
  while (!endsText(*q)) ++q;
  length = static_cast<std::size_t>(q - p);
  if (length > textWorkAreaLength) return false;
  text = p;
  p = q;
  return true;
}

// The token of the form the solver writes, [-]d.ddd[eE][+-]dd (a first digit
// of 1 to 9, at most 18 more, 1 to 3 exponent digits), exactly as
// scanNumberToken gives it, in fewer steps; false for any other form, which
// scanNumberToken then reads. `end` is the line's LF: the fraction's digits
// are read eight at a time while eight bytes lie before it. Without
// `valued` they are only counted, and the token's mantissa is left 0.
template <bool valued = true>
[[gnu::always_inline]] inline bool scanSolverNumber(const char* text, const char* end,
                                                    NumberToken& token) {
  using namespace numberToken;
  const char* p = text;
  const bool negative = *p == '-';
  p += negative ? 1 : 0;
  const unsigned first = digitOf(*p);
  if (first - 1 > 8 || p[1] != '.') return false;
  uint64_t mantissa = first;
  p += 2;
  const char* const fraction = p;
  unsigned count = 8;
  for (uint64_t digits; count == 8 && end - p >= 8; p += count) {
    if constexpr (valued) {
      count = leadingDigits(p, digits);
      mantissa = mantissa * digitPowers[count] + digits;
    } else {
      (void)digitBytes(p, count);
    }
  }
  if (count == 8)
    for (unsigned d; (d = digitOf(*p)) < 10; ++p)
      if constexpr (valued) mantissa = mantissa * 10 + d;
  const int64_t fractionDigits = p - fraction;
  if (fractionDigits > 18 || (*p | 0x20) != 'e') return false;
  const char sign = *++p;
  if (sign != '-' && sign != '+') return false;
  // One to three digits, read as they are met; a fourth is no end.
  unsigned digit = digitOf(*++p);
  if (digit >= 10) return false;
  int64_t written = digit;
  if ((digit = digitOf(*++p)) < 10) {
    written = written * 10 + digit;
    if ((digit = digitOf(*++p)) < 10) {
      written = written * 10 + digit;
      ++p;
    }
  }
  if (classOf(*p) != endChar) return false;
  token.begin = text;
  token.end = p;
  token.mantissa = valued ? mantissa : 0;
  token.exponent = (sign == '-' ? -written : written) - fractionDigits;
  token.significantDigits = 1 + fractionDigits;
  token.negative = negative;
  token.integerForm = false;
  token.signedExponent = false;
  token.fault = TokenFault::None;
  return true;
}

// Whether the text at p begins a token of the solver's form that converts
// for certain, its digits only counted (its mantissa is left 0): d.ddd times
// 10^w lies below 10^(w + 1), so below the largest float for w up to 37,
// and a value however tiny converts to a subnormal or a zero. False leaves
// the token to be scanned and converted as any other.
[[gnu::always_inline]] inline bool solverNumberConverts(const char* p, const char* end,
                                                        NumberToken& token) {
  constexpr int64_t belowTheLargestFloat = 37;
  return scanSolverNumber<false>(p, end, token) &&
         token.exponent + token.significantDigits - 1 <= belowTheLargestFloat;
}

// The number token that begins at p (after its blanks), or false where none
// begins there or it is a repeat count; `end` is the line's LF.
[[gnu::always_inline]] inline bool scanNumber(const char*& p, const char* end, NumberToken& token) {
  while (isBlank(*p)) ++p;
  if (!scanSolverNumber(p, end, token)) {
    if (!startsNumberToken(p)) return false;
    token = scanNumberToken(p);
  }
  if (*token.end == '*') return false;
  p = token.end;
  return true;
}

// The next number token, converted; false where it is none or does not
// convert.
[[gnu::always_inline]] inline bool readNumber(const char*& p, const char* end, float& value) {
  NumberToken token;
  return scanNumber(p, end, token) && toFloat(token, value) == TokenFault::None;
}

// The next number token, checked to convert without converting it where it
// cannot fail: a solver's number that surely converts, or one that
// checkToFloat passes without converting.
[[gnu::always_inline]] inline bool checkNumber(const char*& p, const char* end) {
  NumberToken token;
  while (isBlank(*p)) ++p;
  if (solverNumberConverts(p, end, token) && *token.end != '*') {
    p = token.end;
    return true;
  }
  return scanNumber(p, end, token) && checkToFloat(token) == TokenFault::None;
}

// Whether a record line, from p to its LF at `end`, holds the "((" of a
// further record, which the record's statement leaves unread.
inline bool holdsFurtherRecord(const char* p, const char* end) {
  for (; p + 1 < end; ++p)
    if (p[0] == '(' && p[1] == '(') return true;
  return false;
}

// Whether a short text is the ")" or "))" that closes a record's numbers.
inline bool closesTheNumbers(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (text[i] != ')') return false;
  return true;
}

// readPlainRecord's reading, a line that ends after its numbers' ")" taken
// as `nameless` says.
template <NamelessRecords nameless>
[[gnu::always_inline]] inline bool readLine(const char* line, std::size_t length,
                                            PlainRecord& record) {
  if (length < recordLeadLength) return false;
  const char* p = line + recordLeadLength;
  const char* const end = line + length;
  for (float& coordinate : record.position)
    if (!readNumber(p, end, coordinate)) return false;
  // The numbers only checked, as many as the vector check confirms at once,
  // the rest (a form it leaves, a fault) one by one.
  while (isBlank(*p)) ++p;
  const int confirmed = solverNumberCheck()(line, p, end, numbersBeforeDose - positionValueCount);
  for (int i = positionValueCount + confirmed; i < numbersBeforeDose; ++i)
    if (!checkNumber(p, end)) return false;
  while (isBlank(*p)) ++p;
  record.doseAt = p;
  if (!readNumber(p, end, record.dose)) return false;
  const char* shortText;
  std::size_t shortTextLength;
  if (!readText(p, shortText, shortTextLength)) return false;
  if (!readText(p, record.name, record.nameLength)) {
    if constexpr (nameless == NamelessRecords::Whole) {
      if (*p != '\n' || !closesTheNumbers(shortText, shortTextLength)) return false;
      record.name = p;
      record.nameLength = 0;
      record.joined = false;
      return true;
    }
    return false;
  }
  while (isBlank(*p)) ++p;
  // A further record's "((" may lie in the texts too, where the line end
  // before it was lost (p:8)((-3.45e-01 ...): searched from the dose on,
  // which holds none, where the line goes on after the name. A solver's
  // line ends at the name, and nothing is searched.
  record.joined = *p != '\n' && holdsFurtherRecord(record.doseAt, end);
  return true;
}

// A line the solver's reading refuses, read again as a whole record where it
// ends after its numbers' ")": out of line, so that a reading that takes
// such lines reads the solver's own as fast as one that does not.
[[gnu::cold, gnu::noinline]] inline bool readWithoutName(const char* line, std::size_t length,
                                                         PlainRecord& record) {
  return readLine<NamelessRecords::Whole>(line, length, record);
}

}  // namespace plainRecord

// Reads the record line of `length` characters, followed by its LF, as the
// record's statement would after the two characters of the lead, and
// refuses the very same lines; a line that ends after its numbers' ")"
// read as `nameless` says (record_format.h), a whole one with an empty
// name. False, with `record` partly written, when the line is not plain.
template <NamelessRecords nameless = NamelessRecords::NameFromNextLine>
[[gnu::always_inline]] inline bool readPlainRecord(const char* line, std::size_t length,
                                                   PlainRecord& record) {
  using namespace plainRecord;
  return readLine<NamelessRecords::NameFromNextLine>(line, length, record) ||
         (nameless == NamelessRecords::Whole && readWithoutName(line, length, record));
}
