// Performance-critical (bench/reader_bench, bench/run): every record of a
// particle file of many gigabytes is one statement here. Values are scanned
// in place in the current line, which LineSource ends with an LF, so no scan
// needs a bounds test; a number token is validated and measured in one sweep
// and converted from that; only text values are copied. Nothing is allocated
// per statement or per value.
//
// Three inputs that the reading rules of free_form_reader.h do not settle,
// and what the reader does with them:
// - A comma found first on a line taken while a later destination's value is
//   searched ends a null value, as it does for the first destination.
// - A left parenthesis where a number is expected opens a pair (a, b) or
//   (a b) of two numbers on one line: the first is stored, the second is
//   checked as the same kind and dropped. Anything else there is a syntax
//   error.
// - A real truncated for an integer destination outside the int32 range is a
//   conversion error.
#include "input/free_form_reader.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "base/fatal_error.h"
#include "input/number_token.h"
#include "input/reader_diagnostics.h"

namespace {

// What ends a truth value and an unquoted text, besides the line's LF.
enum : uint8_t { endsTruth = 1, endsText = 2 };

constexpr std::array<uint8_t, 256> enders = [] {
  std::array<uint8_t, 256> table{};
  for (char c : {' ', '\t', ',', '/', '\n'})
    table[static_cast<unsigned char>(c)] = endsTruth | endsText;
  table[')'] |= endsTruth;
  table[0] |= endsText;
  return table;
}();

inline bool ends(char c, uint8_t what) {
  return (enders[static_cast<unsigned char>(c)] & what) != 0;
}
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isQuote(char c) { return c == '\'' || c == '"'; }
inline bool isTruthLetter(char c) { return c == 'T' || c == 't' || c == 'F' || c == 'f'; }

// A value as read, kept so that a repeat count can hand it to the following
// destinations, whatever their kinds.
struct Value {
  enum Kind : uint8_t { Null, Number, Truth, Text } kind = Null;
  bool truth = false;
  NumberToken number;
  // The characters of a text (in the line when unquoted, in the work area
  // when quoted) or of a truth value as written.
  const char* text = nullptr;
  std::size_t textLength = 0;
};

// Where a quoted text opened is kept in the reader beside its work area, not
// here: kept here, it made the compiler hold p in memory rather than in a
// register through the statement loop, some 3% of a record's time
// (bench/reader_bench).
struct Statement {
  LineSource& source;
  FreeFormReader& reader;
  const char* p;      // read position in the current line
  const char* end;    // the current line's LF
  bool newLineMark;   // a line was taken since the previous destination was served
  bool commaTaken;    // a comma was taken as the separator in front of this destination
  std::size_t count;  // of destinations, for the diagnostics
};

// ---- Faults --------------------------------------------------------------------
// Raised out of line and marked cold, so that the paths that test for them
// keep nothing but the test and a call.

[[noreturn, gnu::noinline, gnu::cold]] void failEndOfInput(const Statement& s) {
  throw endedBeforeValues(s.source, s.count);
}

[[noreturn, gnu::noinline, gnu::cold]] void failInsideQuotedText(const Statement& s) {
  throw endedInsideQuotedText(s.source, s.reader.quote);
}

[[noreturn, gnu::noinline, gnu::cold]] void failNumber(const Statement& s, TokenFault fault,
                                                       const char* token, NumberUse use) {
  throw numberFault(s.source, token, fault, use);
}

inline void raiseTokenFault(const Statement& s, TokenFault fault, const char* token,
                            NumberUse use) {
  if (fault != TokenFault::None) failNumber(s, fault, token, use);
}

// The fault of the real whose token begins at s.p, for the particle record's
// numbers: nothing but the statement need stay live around their conversion
// for the sake of a fault.
[[noreturn, gnu::noinline, gnu::cold]] void failRealAtPosition(const Statement& s,
                                                               TokenFault fault) {
  throw numberFault(s.source, s.p, fault, NumberUse::Real);
}

// The faults of the value at s.p.
[[noreturn, gnu::noinline, gnu::cold]] void failQuotedWhereNumber(const Statement& s) {
  throw quotedTextWhereNumber(s.source, s.p);
}

[[noreturn, gnu::noinline, gnu::cold]] void failPair(const Statement& s) {
  throw notAPair(s.source, s.p);
}

[[noreturn, gnu::noinline, gnu::cold]] void failTextTooLong(const Statement& s,
                                                            std::size_t length) {
  throw textTooLong(s.source, s.p, length);
}

[[noreturn, gnu::noinline, gnu::cold]] void failUnquotedRepeatedText(const Statement& s) {
  throw unquotedRepeatedText(s.source, s.p, wordLength(s.p));
}

// r*r*: the second count stands where the repeated value should.
[[noreturn, gnu::noinline, gnu::cold]] void failTwoRepeatCounts(const Statement& s,
                                                                const char* countBegin) {
  throw twoRepeatCounts(s.source, countBegin);
}

// The quoted text in the work area would grow beyond it with `count` more
// characters from the line.
[[noreturn, gnu::noinline, gnu::cold]] void failQuotedTextTooLong(const Statement& s,
                                                                  std::size_t length,
                                                                  const char* from,
                                                                  std::size_t count) {
  throw quotedTextTooLong(s.source, s.reader.quote, s.reader.work, length, from, count);
}

// A repeated quoted text that reaches a number destination.
[[noreturn, gnu::noinline, gnu::cold]] void failQuotedValue(const Statement& s,
                                                            const Value& value) {
  throw quotedValueWhereNumber(s.source, s.reader.quote, value.text, value.textLength);
}

// A repeated number or truth value that reaches a text destination.
[[noreturn, gnu::noinline, gnu::cold]] void failUnquotedRepeat(const Statement& s,
                                                               const Value& value) {
  if (value.kind == Value::Number)
    throw unquotedRepeatedText(s.source, value.number.begin,
                               static_cast<std::size_t>(value.number.end - value.number.begin));
  throw unquotedRepeatedText(s.source, value.text, value.textLength);
}

// ---- Lines and values ------------------------------------------------------------

void takeLine(Statement& s) {
  if (!nextLine(s.source)) failEndOfInput(s);
  s.p = s.source.line;
  s.end = s.p + s.source.lineLength;
}

enum class Found { Value, NullValue, Slash };

// Whether the last character before p on its line, blanks and tabs aside, is
// a comma.
bool commaBefore(const Statement& s, const char* p) {
  const char* lineBegin = s.source.line;
  while (p > lineBegin && isBlank(p[-1])) --p;
  return p > lineBegin && p[-1] == ',';
}

Found findValue(Statement& s) {
  for (;;) {
    const char* p = s.p;
    while (isBlank(*p)) ++p;
    if (*p == '\n') {
      takeLine(s);
      s.newLineMark = true;
      continue;
    }
    s.p = p;
    if (*p == '/') return Found::Slash;
    if (*p != ',') return Found::Value;
    s.p = p + 1;
    if (s.newLineMark || s.commaTaken || commaBefore(s, p)) return Found::NullValue;
    s.commaTaken = true;
  }
}

void appendText(Statement& s, std::size_t& length, const char* from, std::size_t count) {
  if (count > textWorkAreaLength - length) failQuotedTextTooLong(s, length, from, count);
  std::memcpy(s.reader.work + length, from, count);
  length += count;
}

// s.p is at the opening mark; the value may go on over any number of lines.
void readQuotedText(Statement& s, Value& value) {
  s.reader.quote = {*s.p, s.source.lineNumber, static_cast<std::size_t>(s.p - s.source.line) + 1};
  const char mark = *s.p++;
  std::size_t length = 0;
  for (;;) {
    const char* close =
        static_cast<const char*>(std::memchr(s.p, mark, static_cast<std::size_t>(s.end - s.p)));
    if (close == nullptr) {
      appendText(s, length, s.p, static_cast<std::size_t>(s.end - s.p));
      if (!nextLine(s.source)) failInsideQuotedText(s);
      s.p = s.source.line;
      s.end = s.p + s.source.lineLength;
      continue;
    }
    appendText(s, length, s.p, static_cast<std::size_t>(close - s.p));
    if (close[1] == mark) {  // a doubled mark stands for one
      appendText(s, length, close, 1);
      s.p = close + 2;
      continue;
    }
    s.p = close + 1;
    break;
  }
  value.kind = Value::Text;
  value.text = s.reader.work;
  value.textLength = length;
}

void readUnquotedText(Statement& s, Value& value) {
  const char* q = s.p;
  while (!ends(*q, endsText)) ++q;
  const std::size_t length = static_cast<std::size_t>(q - s.p);
  if (length > textWorkAreaLength) failTextTooLong(s, length);
  value.kind = Value::Text;
  value.text = s.p;
  value.textLength = length;
  s.p = q;
}

void readTruth(Statement& s, Value& value) {
  const char letter = *s.p == '.' ? s.p[1] : *s.p;
  const char* q = s.p + 1;
  while (!ends(*q, endsTruth)) ++q;
  value.kind = Value::Truth;
  value.truth = letter == 'T' || letter == 't';
  value.text = s.p;
  value.textLength = static_cast<std::size_t>(q - s.p);
  s.p = q;
}

inline NumberUse useOf(DestinationKind kind) {
  return kind == DestinationKind::Integer ? NumberUse::Integer : NumberUse::Real;
}

void checkNumber(const Statement& s, const NumberToken& token, DestinationKind kind) {
  int32_t integer;
  float real;
  raiseTokenFault(s,
                  kind == DestinationKind::Integer ? toInt32(token, integer) : toFloat(token, real),
                  token.begin, useOf(kind));
}

// A token of a pair: one that is not there at all makes the whole no pair.
void checkPairToken(const Statement& s, const NumberToken& token, DestinationKind kind) {
  if (token.fault == TokenFault::None) return;
  if (token.end == token.begin) failPair(s);
  failNumber(s, token.fault, token.begin, useOf(kind));
}

// (a, b) or (a b) on one line; s.p is at the left parenthesis.
void readPair(Statement& s, DestinationKind kind, Value& value) {
  const char* q = s.p + 1;
  while (isBlank(*q)) ++q;
  const NumberToken first = scanNumberToken(q);
  q = first.end;
  while (isBlank(*q)) ++q;
  if (*q == ',') ++q;
  while (isBlank(*q)) ++q;
  const NumberToken second = scanNumberToken(q);
  q = second.end;
  while (isBlank(*q)) ++q;
  checkPairToken(s, first, kind);
  checkPairToken(s, second, kind);
  if (*q != ')') failPair(s);
  checkNumber(s, second, kind);
  value.kind = Value::Number;
  value.number = first;
  s.p = q + 1;
}

// Reads the value at s.p for an integer or real destination. Returns true
// when it was a repeat count r*, with the token in value.number.
bool readNumeric(Statement& s, DestinationKind kind, Value& value) {
  const char c = *s.p;
  if (isTruthLetter(c) || (c == '.' && isTruthLetter(s.p[1]))) {
    readTruth(s, value);
    return false;
  }
  if (isQuote(c)) failQuotedWhereNumber(s);
  if (c == ')') failNumber(s, TokenFault::Syntax, s.p, useOf(kind));
  if (c == '(') {
    readPair(s, kind, value);
    return false;
  }
  value.kind = Value::Number;
  value.number = scanNumberToken(s.p);
  s.p = value.number.end;
  if (*s.p != '*') return false;
  ++s.p;
  return true;
}

// The count of r*, converted like an integer; a count below 1 serves the
// current destination alone.
int32_t repeatCount(const Statement& s, const NumberToken& token) {
  int32_t count = 0;
  raiseTokenFault(s, toInt32(token, count), token.begin, NumberUse::RepeatCount);
  if (!token.integerForm)
    failNumber(s, TokenFault::Conversion, token.begin, NumberUse::RepeatCount);
  return count < 1 ? 1 : count;
}

// After r*: a blank, tab or comma (consumed) or the line's end gives null
// values; otherwise the value follows directly.
bool nullAfterRepeat(Statement& s) {
  const char c = *s.p;
  if (isBlank(c) || c == ',') {
    ++s.p;
    return true;
  }
  return c == '\n';
}

// Reads the value for a destination of the given kind at s.p, with any
// repeat count. Returns how many destinations it serves.
int32_t readValue(Statement& s, DestinationKind kind, Value& value) {
  if (kind == DestinationKind::Text) {
    if (isQuote(*s.p)) {
      readQuotedText(s, value);
      return 1;
    }
    const char* q = s.p;
    while (isDigit(*q)) ++q;
    if (q == s.p || *q != '*') {
      readUnquotedText(s, value);
      return 1;
    }
    const int32_t count = repeatCount(s, scanNumberToken(s.p));
    s.p = q + 1;
    if (nullAfterRepeat(s))
      value.kind = Value::Null;
    else if (isQuote(*s.p))
      readQuotedText(s, value);
    else
      failUnquotedRepeatedText(s);
    return count;
  }
  if (!readNumeric(s, kind, value)) return 1;
  const char* countBegin = value.number.begin;
  const int32_t count = repeatCount(s, value.number);
  if (nullAfterRepeat(s))
    value.kind = Value::Null;
  else if (readNumeric(s, kind, value))
    failTwoRepeatCounts(s, countBegin);
  return count;
}

void assign(const Statement& s, const Destination& destination, const Value& value) {
  if (value.kind == Value::Null) return;
  switch (destination.kind) {
    case DestinationKind::Real: {
      float& target = *static_cast<float*>(destination.target);
      if (value.kind == Value::Number) {
        float real;
        raiseTokenFault(s, toFloat(value.number, real), value.number.begin, NumberUse::Real);
        target = real;
      } else if (value.kind == Value::Truth) {
        target = value.truth ? -1.0f : 0.0f;
      } else {
        failQuotedValue(s, value);
      }
      return;
    }
    case DestinationKind::Integer: {
      int32_t& target = *static_cast<int32_t*>(destination.target);
      if (value.kind == Value::Number) {
        int32_t integer;
        raiseTokenFault(s, toInt32(value.number, integer), value.number.begin, NumberUse::Integer);
        target = integer;
      } else if (value.kind == Value::Truth) {
        target = value.truth ? -1 : 0;
      } else {
        failQuotedValue(s, value);
      }
      return;
    }
    case DestinationKind::Text:
      // Only a repeated number or truth value can reach a text destination.
      if (value.kind != Value::Text) failUnquotedRepeat(s, value);
      assignText(static_cast<char*>(destination.target), destination.length, value.text,
                 value.textLength);
      return;
  }
}

}  // namespace

void readStatement(FreeFormReader& reader, const Destination* destinations, std::size_t count) {
  LineSource& source = *reader.source;
  Statement s{source, reader, nullptr, nullptr, false, false, count};
  if (source.continueInLine) {
    source.continueInLine = false;
    s.p = source.line + source.position;
    s.end = source.line + source.lineLength;
  } else {
    takeLine(s);
    s.newLineMark = true;
  }

  int32_t repeatsLeft = 0;
  Value repeated;
  for (std::size_t i = 0; i < count; ++i) {
    const Destination& destination = destinations[i];
    if (repeatsLeft > 0) {
      --repeatsLeft;
      assign(s, destination, repeated);
      continue;
    }
    const Found found = findValue(s);
    if (found == Found::Slash) break;
    s.newLineMark = false;
    s.commaTaken = false;
    if (found == Found::NullValue) continue;
    if (destination.kind == DestinationKind::Real && startsNumberToken(s.p)) {
      // A particle record's number: straight from the line into the float.
      const NumberToken token = scanNumberToken(s.p);
      if (*token.end != '*') {
        float real;
        if (const TokenFault fault = toFloat(token, real); fault != TokenFault::None)
          failRealAtPosition(s, fault);
        *static_cast<float*>(destination.target) = real;
        s.p = token.end;
        continue;
      }
    }
    Value value;
    const int32_t serves = readValue(s, destination.kind, value);
    assign(s, destination, value);
    if (serves > 1) {
      repeatsLeft = serves - 1;
      repeated = value;
    }
  }
  source.position = static_cast<std::size_t>(s.p - source.line);
}
