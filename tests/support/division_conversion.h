// The conversion to float as it was before nearestFloatOf, kept as the
// reference that the faster one must match bit for bit: mantissa and 10^q
// exact as doubles, one IEEE division or multiplication, the double rounded
// to float unless it is itself a float midpoint; every other token through
// the exact path. Its argument, that a double between two float midpoints
// rounds to the float the decimal rounds to, is in its history.
#pragma once

#include <cstdint>
#include <cstring>

#include "input/number_token.h"

// True for a double halfway between two neighbouring normal floats: its 29
// fraction bits below a float's 23 are a one and 28 zeros.
inline bool isFloatMidpoint(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0x1fffffff) == 0x10000000;
}

inline TokenFault floatByDivision(const NumberToken& token, float& value) {
  double nearest;
  if (token.fault == TokenFault::None && numberToken::exactDouble(token, nearest) &&
      !isFloatMidpoint(nearest)) {
    value = static_cast<float>(nearest);
    return TokenFault::None;
  }
  return numberToken::floatSlowly(token, value);
}
