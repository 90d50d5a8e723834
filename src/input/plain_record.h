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
// Performance-critical (bench/run): every record of a solver's file passes
// here: once on one thread; in the parallel reader whole in the first pass,
// and from its dose on in the second (readPlainDose).
#pragma once

#include <cstddef>
#include <cstring>

#include "input/free_form_reader.h"
#include "input/number_token.h"

struct PlainRecord {
  float numbers[13];  // x, y, z and the ten further numbers
  float dose;
  std::size_t doseColumn;  // where the dose's token begins in the line
  const char* shortText;  // in the line
  std::size_t shortTextLength;
  const char* name;  // in the line
  std::size_t nameLength;
};

namespace plainRecord {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// What ends an unquoted text: blank, tab, comma, slash, NUL and the line's LF.
inline bool endsText(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '/' || c == '\n' || c == '\0';
}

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

// The number token that begins at p (after its blanks), converted, or false
// where it is not one whose conversion succeeds, or is a repeat count.
[[gnu::always_inline]] inline bool readNumber(const char*& p, float& value) {
  while (isBlank(*p)) ++p;
  if (!startsNumberToken(p)) return false;
  const NumberToken token = scanNumberToken(p);
  if (*token.end == '*' || toFloat(token, value) != TokenFault::None) return false;
  p = token.end;
  return true;
}

}  // namespace plainRecord

// Reads the record line of `length` characters, followed by its LF, as the
// record's statement would after the two characters of the lead. False, with
// `record` partly written, when the line is not plain.
[[gnu::always_inline]] inline bool readPlainRecord(const char* line, std::size_t length,
                                                   PlainRecord& record) {
  using namespace plainRecord;
  if (length < 2) return false;
  const char* p = line + 2;
  for (float& number : record.numbers)
    if (!readNumber(p, number)) return false;
  while (isBlank(*p)) ++p;
  record.doseColumn = static_cast<std::size_t>(p - line);
  if (!readNumber(p, record.dose)) return false;
  return readText(p, record.shortText, record.shortTextLength) &&
         readText(p, record.name, record.nameLength);
}

// The dose and the name of a line that readPlainRecord accepted, its
// record's doseColumn given: the numbers before the dose are not read again.
// False if the line is no longer as it was.
[[gnu::always_inline]] inline bool readPlainDose(const char* line, std::size_t length,
                                                 std::size_t doseColumn, float& dose,
                                                 const char*& name, std::size_t& nameLength) {
  using namespace plainRecord;
  if (doseColumn >= length) return false;
  const char* p = line + doseColumn;
  const char* shortText;
  std::size_t shortTextLength;
  return readNumber(p, dose) && readText(p, shortText, shortTextLength) &&
         readText(p, name, nameLength);
}

// A text value assigned to a text of `length` characters: its first ones,
// blank-padded.
inline void assignText(char* area, std::size_t length, const char* text, std::size_t textLength) {
  const std::size_t kept = textLength < length ? textLength : length;
  std::memcpy(area, text, kept);
  std::memset(area + kept, ' ', length - kept);
}
