// The free-form reader into real destinations: number tokens, truth values,
// null values, slashes and repeat counts.
#include "input/free_form_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/fatal_error.h"
#include "statement_checks.h"
#include "temporary_input.h"

namespace {

// ---- One real destination --------------------------------------------------

struct RealRow {
  std::string input;
  float expected;
  bool fails;
  FailureKind kind;
};

RealRow gives(std::string input, float expected) { return {std::move(input), expected, false, {}}; }
RealRow fails(std::string input, FailureKind kind) { return {std::move(input), 0.0f, true, kind}; }

// The first rows go through the number token's forms one by one: signs,
// periods, the exponent letters D, E and Q, a sign as exponent (5-1 is 0.5),
// truth values, the conversion and syntax faults.
const RealRow realRows[] = {
    gives("1.5", 1.5f),
    gives("+1.5", 1.5f),
    gives(".5", 0.5f),
    gives("5.", 5.0f),
    gives("1.5E2", 150.0f),
    gives("1.5e+02", 150.0f),
    gives("1.5D0", 1.5f),
    gives("1.5q2", 150.0f),
    gives("5-1", 0.5f),
    gives("2+2", 200.0f),
    gives("1.5E", 1.5f),
    gives("7", 7.0f),
    gives("1.5)", 1.5f),
    gives("T", -1.0f),
    gives("true", -1.0f),
    gives("F", 0.0f),
    gives(".F.", 0.0f),
    gives(".t", -1.0f),
    gives("Fx9*", 0.0f),
    gives("1E-50", 0.0f),
    gives("-1E-50", -0.0f),
    fails("1E39", conversionError),
    fails("1E5-2", conversionError),
    fails("1.2.3", syntaxError),
    fails("E5", syntaxError),
    fails(".E5", syntaxError),
    fails("1.5E+", syntaxError),
    fails("-", syntaxError),
    fails("abc", syntaxError),
    fails("1.5x", syntaxError),
    // Further: rounding at the float's limits, blanks and remarks around the
    // token, line ends, quoted texts and words where a number is expected.
    gives("0.1", 0x1.99999ap-4f),                   // nearest float to 0.1
    gives("3.4028235e38", 0x1.fffffep127f),         // largest finite float
    fails("3.40282357e38", conversionError),        // rounds to 2^128
    gives("1.4e-45", 0x1p-149f),                    // smallest subnormal
    gives("-0", -0.0f),
    gives("   \t 1.5  remark, ignored", 1.5f),
    gives("1.5\r\n", 1.5f),
    fails("1.5\r\r\n", syntaxError),  // the CR that stays is part of the token
    fails("'1.5'", conversionError),
    fails("\"1.5\"", conversionError),
    fails(")", syntaxError),
    fails("inf", syntaxError),
    fails("nan", syntaxError),
    fails("x", syntaxError),
    gives("(1.5, 2.5)", 1.5f),
    gives("( 1.5 2.5 )", 1.5f),
    gives("(1.5,2.5)x", 1.5f),
    fails("(1.5)", syntaxError),
    fails("(1.5, 2.5", syntaxError),
    fails("(1.5, x)", syntaxError),
    fails("(1.5, 2E39)", conversionError),
    fails("(1.5,\n2.5)", syntaxError),
    fails("(T, F)", syntaxError),
    gives(",", unchangedReal),
    gives("/", unchangedReal),
    gives(" ,1.5", unchangedReal),
    gives("\n\n  ,1.5", unchangedReal),  // a comma first on the statement's line
    gives("3*1.5", 1.5f),
    gives("3*", unchangedReal),
    gives("3* 1.5", unchangedReal),
    gives("+1*2", 2.0f),
    fails("2.5*1", conversionError),  // a count that is not an integer
    fails("1E0*1", conversionError),
    fails("9999999999*1", conversionError),
    fails("*5", syntaxError),
    fails("x*5", syntaxError),
    fails("2*3*4", syntaxError),
    fails("2*/", syntaxError),
    fails("2*'a'", conversionError),
    fails("", endOfFile),
    fails("\n \t\n", endOfFile),
};

TEST(RealDestination, ReadsEveryRow) {
  for (const RealRow& row : realRows) {
    TemporaryInput input(row.input);
    float value = unchangedReal;
    try {
      readStatement(input.reader, {realDestination(value)});
      EXPECT_FALSE(row.fails) << '"' << row.input << "\" gave " << value;
      if (!row.fails) {
        EXPECT_EQ(bitsOf(value), bitsOf(row.expected)) << '"' << row.input << "\" gave " << value;
      }
    } catch (const FatalError& error) {
      EXPECT_TRUE(row.fails) << '"' << row.input << "\" raised " << kindText(error.kind);
      if (row.fails) {
        EXPECT_EQ(error.kind, row.kind) << '"' << row.input << '"';
      }
      EXPECT_EQ(error.path, input.path());
    }
  }
}

// ---- Three real destinations ------------------------------------------------------

constexpr float p = 10.0f, q = 20.0f, s = 30.0f;  // what the three held before

struct ThreeRealRow {
  std::string input;
  float expected[3];
};

const ThreeRealRow threeRealRows[] = {
    {"1.0,,3.0", {1, q, 3}},
    {",2.0,3.0", {p, 2, 3}},
    {"1.0 , , 3.0", {1, q, 3}},
    {"1.0 / 9.0", {1, q, s}},
    {"3*2.5", {2.5f, 2.5f, 2.5f}},
    {"2* 7.0", {p, q, 7}},
    {"1.0 2.0 3.0 4.0", {1, 2, 3}},
    {"1.0\n\n2.0 3.0", {1, 2, 3}},
    // Separators in other spellings and null values across line ends.
    {"1,2,3", {1, 2, 3}},
    {"1\t2 ,3", {1, 2, 3}},
    {"1.0,\n,3.0", {1, q, 3}},      // a comma at a line's end and one at the next line's start
    {"1.0\n,3.0", {1, q, 3}},       // a comma first on a line taken for a later value
    {"1.0\n  \n , 3.0", {1, q, 3}},
    {",,,", {p, q, s}},
    {"1.0,,,", {1, q, s}},
    {"2*,3.0", {p, q, 3}},          // r*, gives r null values and consumes the comma
    {"2*,,3.0", {p, q, s}},
    {"2*\n5", {p, q, 5}},
    {"1.0 2*9", {1, 9, 9}},
    {"5*1", {1, 1, 1}},
    {"0*4 5 6", {4, 5, 6}},         // a count below 1 serves one destination
    {"-3*4 5 6", {4, 5, 6}},
    {"2*1.0/", {1, 1, s}},
    {"1 2*", {1, q, s}},
    {"(1,2) (3,4),5", {1, 3, 5}},
    {"T F .t", {-1, 0, -1}},
    {"/", {p, q, s}},
    {"1 /\n2 3", {1, q, s}},
};

TEST(ThreeRealDestinations, ReadEveryRow) {
  for (const ThreeRealRow& row : threeRealRows) {
    TemporaryInput input(row.input);
    float values[3] = {p, q, s};
    readStatement(input.reader,
                  {realDestination(values[0]), realDestination(values[1]), realDestination(values[2])});
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(values[i], row.expected[i]) << '"' << row.input << "\" destination " << i + 1;
  }
}

}  // namespace
