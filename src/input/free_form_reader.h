// The free-form value reader through which every value enters the program.
// One statement fills an ordered list of destinations (32-bit integers,
// single-precision reals, blank-padded texts) from values that stand anywhere
// on the source's lines, separated by blanks or commas, with null values,
// slashes, repeat counts r*v, quoted and unquoted texts and truth values.
// Numbers are converted straight from the line; only texts are copied.
// Whatever cannot be used raises a FatalError naming the source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "input/line_source.h"
#include "input/reader_diagnostics.h"

enum class DestinationKind { Integer, Real, Text };

struct Destination {
  DestinationKind kind;
  void* target;
  int32_t length;  // texts only: the n characters of the text area
};

inline Destination integerDestination(int32_t& value) {
  return {DestinationKind::Integer, &value, 0};
}
inline Destination realDestination(float& value) { return {DestinationKind::Real, &value, 0}; }
inline Destination textDestination(char* area, int32_t length) {
  return {DestinationKind::Text, area, length};
}

// A text value assigned to a text area of `length` characters: its first
// ones, blank-padded. The one rule of it, for a statement's text
// destinations and for the particle records read without a statement, which
// must come out as the same bytes.
inline void assignText(char* area, int32_t length, const char* text, std::size_t textLength) {
  if (length <= 0) return;
  const auto n = static_cast<std::size_t>(length);
  const std::size_t kept = textLength < n ? textLength : n;
  std::memcpy(area, text, kept);
  std::memset(area + kept, ' ', n - kept);
}

// Longest text value a statement may hold.
inline constexpr std::size_t textWorkAreaLength = 2049;

struct FreeFormReader {
  LineSource* source = nullptr;
  char work[textWorkAreaLength];  // the text value being collected
  QuoteStart quote;               // where the last quoted text opened, for its faults
};

// Reads one statement into destinations[0..count). It starts on a new line,
// dropping the rest of the current one, unless source->continueInLine is set:
// then it clears the flag and goes on at source->position in the current line.
// An empty list takes one line and ignores it. Raises FatalError of kind
// EndOfFileDuringRead, ValueSyntaxError or ValueConversionError with a
// reason as reader_diagnostics.h words it: the line and column where the
// offending value begins (a quoted text's opening mark, even when the fault
// is found on a later line) and what is wrong with it, or for the end of the
// input the last line there was and what the read was doing; or ReadFailure
// from the LineSource.
void readStatement(FreeFormReader& reader, const Destination* destinations, std::size_t count);

template <std::size_t N>
void readStatement(FreeFormReader& reader, const Destination (&destinations)[N]) {
  readStatement(reader, destinations, N);
}
