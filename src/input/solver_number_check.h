// Numbers that a record holds but no output uses are only checked, never
// valued: the line's bytes are classified 16 or 32 at a time (digit,
// period, exponent letter, sign, blank) into one bit a byte, and the
// solver's form of a run of numbers is checked on those masks, as the
// fastest JSON parsers check their structure. A window of 64 bytes starts
// at a number's first byte and confirms the numbers that end in it; the
// next window starts at the number after them.
//
// A number is confirmed where it reads [-]d.ddd[eE][+-]d (any digits after
// the period, one to three in the exponent, a positive exponent of at most
// two digits, the first below 3) followed by a blank or tab: such a number
// is a token of the free-form reader that converts to a float, since it
// lies below 10 * 10^29. Whatever is not confirmed (a number of another
// form, a fault, the line's end) is left to the scalar check, so that a
// line gets the very verdict and diagnostic the scalar check gives it: the
// vector paths only ever say "these are fine".
//
// Performance-critical (bench/run): the ten checked numbers of every record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_features.h"

// Confirms up to `count` numbers from p, which is a number's first byte, in
// the line that begins at `line` and whose LF is at `end` (every byte from
// line to end readable). Returns how many, consecutive from p, it confirms;
// p is left at the blank after the last, or where it was for none.
using SolverNumberCheck = int (*)(const char* line, const char*& p, const char* end, int count);

namespace solverNumbers {

// The class masks of 64 bytes, bit i for byte i.
struct ByteClasses {
  uint64_t blank = 0;     // space or tab
  uint64_t digit = 0;     // 0 to 9
  uint64_t lowDigit = 0;  // 0 to 2
  uint64_t period = 0;
  uint64_t letter = 0;  // e or E
  uint64_t plus = 0;
  uint64_t minus = 0;
};

// The classifiers: one byte at a time (the reference for the others), 16
// and 32.
ByteClasses classifyScalar(const char* window);
ByteClasses classifySse2(const char* window);
ByteClasses classifyAvx2(const char* window);

// The checks by each classifier; checkNone confirms nothing, which leaves
// every number to the caller's scalar check, the reference.
int checkScalar(const char* line, const char*& p, const char* end, int count);
int checkSse2(const char* line, const char*& p, const char* end, int count);
int checkAvx2(const char* line, const char*& p, const char* end, int count);
int checkNone(const char* line, const char*& p, const char* end, int count);

// The check of a level: checkNone for Scalar.
SolverNumberCheck checkOf(VectorLevel level);

}  // namespace solverNumbers

// The check of vectorLevel(), chosen on the first call.
inline SolverNumberCheck solverNumberCheck() {
  static const SolverNumberCheck check = solverNumbers::checkOf(vectorLevel());
  return check;
}
