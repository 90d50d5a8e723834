// What the reader's tests compare a statement's outcome with: the kind and
// reason of the FatalError it raised, a float's bits, a blank-padded text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "base/fatal_error.h"

inline constexpr FailureKind endOfFile = FailureKind::EndOfFileDuringRead;
inline constexpr FailureKind syntaxError = FailureKind::ValueSyntaxError;
inline constexpr FailureKind conversionError = FailureKind::ValueConversionError;

// What a destination holds before the statement: a null value or a slash
// leaves it so.
inline constexpr float unchangedReal = 0x1.5p3f;
inline constexpr int32_t unchangedInteger = 1234;

inline uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Runs statement() and returns the kind of FatalError it raised, with its
// reason, or "" when it raised none.
template <typename Statement>
std::string failureOf(Statement statement) {
  try {
    statement();
  } catch (const FatalError& error) {
    return std::string(kindText(error.kind)) + ", " + placedReason(error);
  }
  return "";
}

// The outcome failureOf gives for a fault of `kind` in `line` at `column`,
// `what` saying what is wrong there.
inline std::string failure(FailureKind kind, int line, int column, const std::string& what) {
  return std::string(kindText(kind)) + ", line " + std::to_string(line) + ", column " +
         std::to_string(column) + ": " + what;
}

// The outcome failureOf gives for an input that ended after `line`, `what`
// saying what the read was doing.
inline std::string endOfInput(int line, const std::string& what) {
  return std::string(kindText(endOfFile)) + ", line " + std::to_string(line) + ": " + what;
}

// The text as a destination of `length` characters holds it.
inline std::string padded(const std::string& text, std::size_t length) {
  return text + std::string(length - text.size(), ' ');
}
