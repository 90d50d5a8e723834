// The check of a window on its class masks, shared by the files of each
// instruction set (solver_number_check.cpp and its AVX2 twin, which is
// compiled for that processor): every function here has internal linkage,
// so that no copy built with AVX2 can stand in for the others'.
//
// The rules on the masks of a window, for the numbers that end in it
// before its last byte (shifted masks look one byte back):
// - every byte of a number is a digit, period, letter or sign;
// - its first byte is a digit or a minus before a digit (its lead digit);
// - the period is the byte after the lead digit, and only there;
// - a sign is a leading minus or the byte after a letter, and only there;
// - a letter's sign is followed by one to three digits and the number's
//   end, so that a number holds one letter at most, and it ends there, so
//   that it holds one at least;
// - a plus exponent's first digit is 0, 1 or 2 and it has at most two.
// Between the period and the letter nothing can then stand but digits. A
// byte that breaks a rule lies in the number whose rule it breaks, or just
// after it, so the numbers before the first such byte are sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "input/solver_number_check.h"

namespace solverNumbers {

inline constexpr int windowBytes = 64;
inline constexpr uint64_t lastByte = uint64_t{1} << (windowBytes - 1);

// The window at p: the bytes themselves where 64 lie up to the LF; the
// line's last 64 bytes where fewer do, `shift` bytes before p, whose masks
// are then shifted down to p; or, in a line shorter than that, a copy
// padded with LFs, which no number holds. Past the LF, the masks read no
// byte as a blank, so a number ends before the LF or not at all.
static inline const char* windowAt(const char* line, const char* p, const char* end,
                                   char (&padded)[windowBytes], int& shift) {
  shift = 0;
  if (end - p >= windowBytes) return p;
  if (end - line >= windowBytes - 1) {
    shift = static_cast<int>(p - (end - (windowBytes - 1)));
    return end - (windowBytes - 1);
  }
  const auto length = static_cast<std::size_t>(end - p + 1);
  std::memcpy(padded, p, length);
  std::memset(padded + length, '\n', windowBytes - length);
  return padded;
}

[[gnu::always_inline]] static inline ByteClasses shiftedDown(ByteClasses c, int shift) {
  c.blank >>= shift;
  c.digit >>= shift;
  c.lowDigit >>= shift;
  c.period >>= shift;
  c.letter >>= shift;
  c.plus >>= shift;
  c.minus >>= shift;
  return c;
}

// The count of bits set: one instruction where the file is built for a
// processor that has it (the AVX2 twin), a loop over the few bits elsewhere.
[[gnu::always_inline]] static inline int numbersIn(uint64_t ends) {
#ifdef __POPCNT__
  return __builtin_popcountll(ends);
#else
  int count = 0;
  for (; ends != 0; ends &= ends - 1) ++count;
  return count;
#endif
}

// How many numbers, up to `count`, the masks of a window that begins at a
// number's first byte confirm; `next` is the index of the byte after the
// last of them, `following` that of the number after it, or of the
// window's end where it does not begin in the window.
[[gnu::always_inline]] static inline int confirmedNumbers(const ByteClasses& c, int count,
                                                          int& next, int& following) {
  const uint64_t inNumber = ~c.blank;
  const uint64_t sign = c.plus | c.minus;
  const uint64_t starts = inNumber & ~(inNumber << 1);
  const uint64_t leadingMinus = starts & c.minus;
  const uint64_t leadDigit = (starts & ~c.minus) | (leadingMinus << 1);
  const uint64_t exponentSign = c.letter << 1;
  const uint64_t firstDigit = exponentSign << 1;
  const uint64_t secondDigit = (firstDigit << 1) & inNumber;
  const uint64_t thirdDigit = (secondDigit << 1) & inNumber;
  const uint64_t plusDigit = (exponentSign & c.plus) << 1;
  const uint64_t plusThird = (((plusDigit << 1) & inNumber) << 1) & inNumber;
  // The last byte of each number, where a blank follows it in the window.
  const uint64_t ends = inNumber & ~(inNumber >> 1) & ~lastByte;
  // Each byte that breaks a rule lies in the number whose rule it breaks,
  // or is the byte after it.
  const uint64_t broken = (inNumber & ~(c.digit | c.period | c.letter | sign)) |
                          (leadDigit & ~c.digit) | (c.period ^ (leadDigit << 1)) |
                          (sign ^ (leadingMinus | exponentSign)) | (firstDigit & ~c.digit) |
                          ((secondDigit | thirdDigit) & ~c.digit) | ((thirdDigit << 1) & inNumber) |
                          (ends & ~(firstDigit | secondDigit | thirdDigit)) |
                          (plusDigit & ~c.lowDigit) | plusThird;
  // The numbers that end at least two bytes before the first broken byte.
  const int firstBroken = broken == 0 ? windowBytes : __builtin_ctzll(broken);
  const uint64_t sound = firstBroken < 2 ? 0 : ends & ((uint64_t{1} << (firstBroken - 1)) - 1);
  if (sound == 0) return 0;
  // Where more numbers are sound than asked for, the last ones are dropped.
  int found = numbersIn(sound);
  uint64_t kept = sound;
  for (; found > count; --found) kept ^= uint64_t{1} << (63 - __builtin_clzll(kept));
  const int lastEnd = 63 - __builtin_clzll(kept);
  next = lastEnd + 1;
  const uint64_t later = starts & ~((uint64_t{2} << lastEnd) - 1);
  following = later == 0 ? windowBytes : __builtin_ctzll(later);
  return found;
}

template <ByteClasses (*classify)(const char*)>
[[gnu::always_inline]] static inline int checkWith(const char* line, const char*& p,
                                                   const char* end, int count) {
  int confirmed = 0;
  char padded[windowBytes];
  const char* q = p;
  while (confirmed < count) {
    int shift = 0;
    const char* const window = windowAt(line, q, end, padded, shift);
    const ByteClasses classes = shiftedDown(classify(window), shift);
    int next = 0, following = 0;
    const int found = confirmedNumbers(classes, count - confirmed, next, following);
    if (found == 0) break;
    confirmed += found;
    p = q + next;
    q += following;
    while (*q == ' ' || *q == '\t') ++q;
  }
  return confirmed;
}

// The classes of 16 (or 32) bytes, each mask of as many bits. Only E and e
// are e with the lower-case bit set; a byte is a digit where its distance
// from 0 is at most 9 unsigned.
struct Masks {
  uint32_t blank, digit, lowDigit, period, letter, plus, minus;
};

[[gnu::always_inline]] static inline void place(ByteClasses& c, const Masks& m, int offset) {
  c.blank |= uint64_t{m.blank} << offset;
  c.digit |= uint64_t{m.digit} << offset;
  c.lowDigit |= uint64_t{m.lowDigit} << offset;
  c.period |= uint64_t{m.period} << offset;
  c.letter |= uint64_t{m.letter} << offset;
  c.plus |= uint64_t{m.plus} << offset;
  c.minus |= uint64_t{m.minus} << offset;
}

}  // namespace solverNumbers
