// Random numbers from a counter: the i-th number of a stream is a function
// of the stream's key and i alone, with no state carried from one number to
// the next. So any thread can draw any stretch of any stream, and a
// resampling gives the same numbers however its work is shared out.
//
// A stream's key is SplitMix64's output (Steele, Lea and Flood 2014) over
// the seed and the stream's indices, each mixed in by two multiply-xorshift
// rounds. Its numbers are 32 bits: murmur3's finalizer (fmix32, a
// bijection whose high bits pass the avalanche tests) of a Weyl sequence,
// the counter times the 32-bit golden ratio added to the key's low half,
// the key's high half xored in. 32-bit arithmetic alone, so that eight
// numbers of eight streams are drawn at once in 256-bit registers
// (bootstrap_sums_avx2.cpp) and the same numbers one by one elsewhere.
#pragma once

#include <cstdint>

namespace counterRandom {

inline constexpr uint64_t golden = 0x9e3779b97f4a7c15u;
inline constexpr uint32_t golden32 = 0x9e3779b9u;

inline uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

// The key of stream `stream` of `substream` of the seed.
inline uint64_t streamKey(uint64_t seed, uint64_t stream, uint64_t substream = 0) {
  return mix(mix(mix(seed + golden) + stream * golden) + substream * golden);
}

// fmix32 but for its last step, x ^ (x >> 16), which changes only the low
// 16 bits: the high 16 are fmix32's own, below() reads a number from its
// top bits down, and the 256-bit draw is 6% cheaper without that step.
inline uint32_t finalize(uint32_t x) {
  x ^= x >> 16;
  x *= 0x85ebca6bu;
  x ^= x >> 13;
  return x * 0xc2b2ae35u;
}

// Number `counter` of the stream `key`; the counter wraps after 2^32.
inline uint32_t number(uint64_t key, uint32_t counter) {
  const auto low = static_cast<uint32_t>(key);
  const auto high = static_cast<uint32_t>(key >> 32);
  return finalize((low + counter * golden32) ^ high);
}

// A number from 0 to n - 1 (n >= 1) from a 32-bit one by the high half of
// the product (Lemire 2019): no division, each value's chance off from 1/n
// by less than n / 2^32 of it.
inline uint32_t below(uint32_t random, uint32_t n) {
  return static_cast<uint32_t>((static_cast<uint64_t>(random) * n) >> 32);
}

// The same from a 64-bit number, for n beyond what 32 bits serve well.
__extension__ using Unsigned128 = unsigned __int128;
inline uint64_t below(uint64_t random, uint64_t n) {
  return static_cast<uint64_t>((static_cast<Unsigned128>(random) * n) >> 64);
}

}  // namespace counterRandom
