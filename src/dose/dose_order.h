// The doses in a total order: -0 before +0, which < alone leaves equal, so
// that which zero a rank holds does not depend on how a selection went.
// Compared as integers whose order is that of the finite floats with -0
// first: a negative value's bits with its magnitude bits flipped. Without a
// branch, and `before` a function object, not a function, so that it is
// inlined at every step of a selection.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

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

// The inverse of unsignedOrderKey.
inline float floatOfOrderKey(uint32_t key) {
  const uint32_t signFlipped = key ^ 0x80000000u;
  const uint32_t bits = (signFlipped & 0x80000000u) != 0 ? signFlipped ^ 0x7fffffffu : signFlipped;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The smallest finite float from `lowest` on, in the total order, whose
// coordinate is at least `edge`; +infinity where none is. `coordinate` must not decrease
// from one float to the next, as a conversion to double does and log10 of
// a positive float does too: neighbouring floats differ by 2^-24 of their
// value at least, so their logarithms lie many doubles apart and no
// rounding of log10 can turn them round.
template <typename Coordinate>
float firstFloatFrom(double edge, float lowest, Coordinate coordinate) {
  uint32_t low = unsignedOrderKey(lowest);
  uint32_t high = unsignedOrderKey(std::numeric_limits<float>::max()) + 1;  // none yet
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (coordinate(floatOfOrderKey(middle)) >= edge)
      high = middle;
    else
      low = middle + 1;
  }
  return low > unsignedOrderKey(std::numeric_limits<float>::max())
             ? std::numeric_limits<float>::infinity()
             : floatOfOrderKey(low);
}
