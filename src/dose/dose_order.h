// The doses in a total order: -0 before +0, which < alone leaves equal, so
// that which zero a rank holds does not depend on how a selection went.
// Compared as integers whose order is that of the finite floats with -0
// first: a negative value's bits with its magnitude bits flipped. Without a
// branch, and `before` a function object, not a function, so that it is
// inlined at every step of a selection.
#pragma once

#include <cstdint>
#include <cstring>

inline int32_t orderKey(float value) {
  int32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits ^ ((bits >> 31) & 0x7fffffff);
}

// The same order on unsigned integers, so that the top bits of the key name
// a bucket of consecutive values.
inline uint32_t unsignedOrderKey(float value) {
  return static_cast<uint32_t>(orderKey(value)) ^ 0x80000000u;
}

inline constexpr auto before = [](float a, float b) { return orderKey(a) < orderKey(b); };
