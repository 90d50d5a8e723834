// Random numbers from a counter: the i-th number of a stream is a function
// of the stream's key and i alone, with no state carried from one number to
// the next. So any thread can draw any stretch of any stream, and a
// resampling gives the same numbers however its work is shared out.
//
// The function is SplitMix64's output (Steele, Lea and Flood 2014): the
// counter times the golden-ratio increment, added to the key, then mixed by
// two multiply-xorshift rounds; it passes BigCrush as a sequence. A key is
// itself the mix of the seed and the stream's index, so two streams are one
// sequence shifted by a pseudo-random 64-bit offset: S streams drawing D
// numbers in all overlap anywhere with a chance of about S * D / 2^64,
// below 1e-5 for 10^4 streams and 10^10 numbers.
#pragma once

#include <cstdint>

namespace counterRandom {

inline constexpr uint64_t golden = 0x9e3779b97f4a7c15u;

inline uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

// The key of stream `stream` of the seed.
inline uint64_t streamKey(uint64_t seed, uint64_t stream) {
  return mix(mix(seed + golden) + stream * golden);
}

// Number `counter` of the stream `key`.
inline uint64_t number(uint64_t key, uint64_t counter) { return mix(key + (counter + 1) * golden); }

// A number from 0 to n - 1 (n >= 1) by the high half of the 128-bit product
// (Lemire 2019): no division, and for n below 2^32 each value's chance is off
// from 1/n by less than 2^-32 of it.
__extension__ using Unsigned128 = unsigned __int128;
inline uint64_t below(uint64_t random, uint64_t n) {
  return static_cast<uint64_t>((static_cast<Unsigned128>(random) * n) >> 64);
}

}  // namespace counterRandom
