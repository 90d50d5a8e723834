#include "input/solver_number_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "input/number_token.h"

namespace {

using solverNumbers::ByteClasses;

// The scalar reference: the number at p (after its blanks) is a token that
// ends where a value may end, is no repeat count and converts to a float.
bool referenceCheck(const char*& p) {
  while (*p == ' ' || *p == '\t') ++p;
  if (!startsNumberToken(p)) return false;
  const NumberToken token = scanNumberToken(p);
  if (token.fault != TokenFault::None || *token.end == '*') return false;
  if (checkToFloat(token) != TokenFault::None) return false;
  p = token.end;
  return true;
}

struct Level {
  const char* name;
  SolverNumberCheck check;
  ByteClasses (*classify)(const char*);
  bool available;
};

std::vector<Level> levels() {
  return {{"scalar masks", solverNumbers::checkScalar, solverNumbers::classifyScalar, true},
          {"SSE2", solverNumbers::checkSse2, solverNumbers::classifySse2,
           processorVectorLevel() != VectorLevel::Scalar},
          {"AVX2", solverNumbers::checkAvx2, solverNumbers::classifyAvx2,
           processorVectorLevel() == VectorLevel::Avx2}};
}

// A number in the solver's form, or near it: the digits, sign, letter and
// exponent drawn at random, then now and then one byte changed, added or
// taken away.
std::string numberNear(std::mt19937_64& random) {
  const auto pick = [&random](uint64_t n) { return random() % n; };
  std::string number;
  if (pick(3) == 0) number += '-';
  number += static_cast<char>('0' + pick(10));
  number += '.';
  const uint64_t fraction = pick(6) == 0 ? pick(22) : 3 + pick(7);
  for (uint64_t i = 0; i < fraction; ++i) number += static_cast<char>('0' + pick(10));
  number += pick(2) == 0 ? 'e' : 'E';
  number += pick(2) == 0 ? '-' : '+';
  const uint64_t exponentDigits = pick(8) == 0 ? 1 + pick(4) : 2;
  for (uint64_t i = 0; i < exponentDigits; ++i)
    number += static_cast<char>('0' + (i == 0 && pick(4) != 0 ? pick(3) : pick(10)));
  static const char bytes[] =
      "0123456789.eEdDqQ+-*,/)( \t\x1a\xff"
      "x";
  switch (pick(6)) {
    case 0: number[pick(number.size())] = bytes[pick(sizeof bytes - 1)]; break;
    case 1: number.insert(pick(number.size() + 1), 1, bytes[pick(sizeof bytes - 1)]); break;
    case 2:
      if (number.size() > 1) number.erase(pick(number.size()), 1);
      break;
    default: break;
  }
  return number;
}

// A record's run of numbers and what may follow them, on a line that ends
// in an LF.
std::string lineNear(std::mt19937_64& random) {
  std::string line;
  const uint64_t numbers = 1 + random() % 14;
  for (uint64_t i = 0; i < numbers; ++i) {
    line += numberNear(random);
    line += std::string(1 + random() % 3, random() % 4 == 0 ? '\t' : ' ');
  }
  if (random() % 3 == 0) line += "injection-0:1";
  while (random() % 4 == 0) line.pop_back();
  line += '\n';
  return line;
}

// Checks every level on the line from each of its numbers' first bytes:
// the numbers a level confirms are numbers the reference passes, and it
// leaves p where the reference leaves it after them.
void expectConfirmedNumbersPass(const std::string& line, int& differences) {
  const char* const end = line.data() + line.size() - 1;
  for (const char* start = line.data(); start < end; ++start) {
    if (start != line.data() && !(start[-1] == ' ' || start[-1] == '\t')) continue;
    if (*start == ' ' || *start == '\t') continue;
    for (const Level& level : levels()) {
      if (!level.available) continue;
      for (const int count : {1, 3, 10, 14}) {
        const char* p = start;
        const int confirmed = level.check(line.data(), p, end, count);
        const char* q = start;
        int passed = 0;
        while (passed < confirmed && referenceCheck(q)) ++passed;
        if (confirmed > count || passed != confirmed || (confirmed > 0 && p != q) ||
            (confirmed == 0 && p != start)) {
          if (++differences <= 10)
            ADD_FAILURE() << level.name << " confirms " << confirmed << " of " << count
                          << " numbers, the reference " << passed << ", from byte "
                          << (start - line.data()) << " of: " << line;
        }
      }
    }
  }
}

TEST(SolverNumberCheck, ConfirmsOnlyWhatTheScalarCheckPasses) {
  std::mt19937_64 random(20270102);
  int differences = 0;
  for (int i = 0; i < 100000 && differences < 10; ++i)
    expectConfirmedNumbersPass(lineNear(random), differences);
}

// Each vector classifier gives the byte-by-byte masks, for every byte
// value at every place of the window.
TEST(SolverNumberCheck, VectorClassesAreTheScalarClasses) {
  std::mt19937_64 random(20270103);
  char window[64];
  for (int round = 0; round < 256 * 64; ++round) {
    for (char& byte : window) byte = static_cast<char>(random() % 256);
    window[round % 64] = static_cast<char>(round / 64);
    const ByteClasses expected = solverNumbers::classifyScalar(window);
    for (const Level& level : levels()) {
      if (!level.available) continue;
      const ByteClasses got = level.classify(window);
      ASSERT_EQ(got.blank, expected.blank) << level.name;
      ASSERT_EQ(got.digit, expected.digit) << level.name;
      ASSERT_EQ(got.lowDigit, expected.lowDigit) << level.name;
      ASSERT_EQ(got.period, expected.period) << level.name;
      ASSERT_EQ(got.letter, expected.letter) << level.name;
      ASSERT_EQ(got.plus, expected.plus) << level.name;
      ASSERT_EQ(got.minus, expected.minus) << level.name;
    }
  }
}

// The particle files' numbers are confirmed all at once, wherever the
// window ends: within the line, in the line's last 64 bytes, or, in a line
// shorter than that, in the padded copy of its bytes; from any of them on.
TEST(SolverNumberCheck, ConfirmsTheSolversNumbersWhereverTheLineEnds) {
  const std::string numbers =
      "4.1250e-01 -1.8480e-02\t-3.3256e-03 1.2199e+00  5.4183e-02 2.0919e-02 1.0013e-06 "
      "2.9871e+02 2.1000e-15 5.3000E-16 4.0000e+00 7.0550e-01 7.0550e-01 2.7323e+02 "
      "9.6026370e-07 1.5e-100 0.0000e+00 -0.0e+29 ";
  const std::string shortLine = "1.5e+00 -2.5e-01 3.0E+02 ";
  for (const Level& level : levels()) {
    if (!level.available) continue;
    for (const std::string& after :
         {std::string("\n"), std::string(" injection-0:1\n"), std::string(100, 'x') + "\n"}) {
      for (const std::string& before : {numbers, shortLine}) {
        const std::string line = before + after;
        const char* const end = line.data() + line.size() - 1;
        int count = 0;
        for (std::size_t at = 0; at < before.size(); ++at)
          if (at == 0 || before[at - 1] == ' ' || before[at - 1] == '\t') {
            if (before[at] == ' ' || before[at] == '\t') continue;
            const char* p = line.data() + at;
            const int left = static_cast<int>(before.size() == numbers.size() ? 18 : 3) - count++;
            EXPECT_EQ(level.check(line.data(), p, end, left), left) << level.name << " at " << at;
            EXPECT_EQ(p, line.data() + before.size() - 1) << level.name << " at " << at;
          }
      }
    }
  }
}

// The forms left to the scalar check, each as the fourth number of four:
// the three before it are confirmed, it is not.
TEST(SolverNumberCheck, LeavesEveryOtherFormToTheScalarCheck) {
  const char* const others[] = {
      "1.0e+30",      // a positive exponent of 30 or more: the scalar check knows
      "1.0e+5",       // one digit from 3 up
      "1.0e+001",     // three digits of a positive exponent
      "1.0e-0001",    // four of a negative one
      "12.5e+00",     // two digits before the period
      "+1.0e+00",     // a plus sign before the number
      ".5e+00",       // no digit before the period
      "1.0",          // no exponent
      "1.0d+00",      // another exponent letter
      "1.0e00",       // no exponent sign
      "1.0e+00,",     // a comma after it
      "1.0e+00*",     // a repeat count
      "1.0e+00)",     // the end of a record
      "1.0e+00e+00",  // two exponents
      "1.0.0e+00",    // two periods
      "1.0e+-00",     // two signs
      "1.0e+00\x1a",  // any other byte
      "1.0e-000e+0",  // a second exponent after three digits
      "1.0e+",        // no exponent digit, which the scalar check refuses
      "-",            // a sign alone, which it refuses too
  };
  for (const Level& level : levels()) {
    if (!level.available) continue;
    for (const char* other : others) {
      const std::string line = std::string("1.0e+00 2.0e-01 3.0E+02 ") + other + " 4.0e+00\n";
      const char* p = line.data();
      EXPECT_EQ(level.check(line.data(), p, line.data() + line.size() - 1, 5), 3)
          << level.name << ": " << other;
    }
  }
}

}  // namespace
