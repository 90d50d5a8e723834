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
  std::string failure;  // as failureOf gives it; "" when the value is read
};

RealRow gives(std::string input, float expected) { return {std::move(input), expected, ""}; }
RealRow fails(std::string input, std::string failure) {
  return {std::move(input), 0.0f, std::move(failure)};
}

// The fault of a value that begins at `column` of the first line.
std::string at(FailureKind kind, int column, const std::string& what) {
  return failure(kind, 1, column, what);
}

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
    fails("1E39", at(conversionError, 1, R"("1E39" is out of range for a single)")),
    fails("1E5-2", at(conversionError, 1, R"("1E5-2" has "-" after its exponent)")),
    fails("1.2.3", at(syntaxError, 1, R"("1.2.3" is not a number)")),
    fails("E5", at(syntaxError, 1, R"("E5" is not a number)")),
    fails(".E5", at(syntaxError, 1, R"(".E5" is not a number)")),
    fails("1.5E+", at(syntaxError, 1, R"("1.5E+" is not a number)")),
    fails("-", at(syntaxError, 1, R"("-" is not a number)")),
    fails("abc", at(syntaxError, 1, R"("abc" is not a number)")),
    fails("1.5x", at(syntaxError, 1, R"("1.5x" is not a number)")),
    // Further: every way a token of a number's characters fails to read as
    // one, and where in the line the fault is placed.
    fails("1-E5", at(conversionError, 1, R"("1-E5" has no digit after its exponent's sign)")),
    fails("1E+.5", at(conversionError, 1, R"("1E+.5" has no digit after its exponent's sign)")),
    fails(".+5", at(conversionError, 1, R"(".+5" has no digit before its exponent)")),
    fails("-.-5", at(conversionError, 1, R"("-.-5" has no digit before its exponent)")),
    fails("1E.5", at(conversionError, 1, R"("1E.5" has "." after its exponent)")),
    fails("2-3E4", at(conversionError, 1, R"("2-3E4" has "E" after its exponent)")),
    fails("  \t 1e99 remark", at(conversionError, 5, R"("1e99" is out of range for a single)")),
    // Further: rounding at the float's limits, blanks and remarks around the
    // token, line ends, quoted texts and words where a number is expected.
    gives("0.1", 0x1.99999ap-4f),            // nearest float to 0.1
    gives("3.4028235e38", 0x1.fffffep127f),  // largest finite float
    fails("3.40282357e38",
          at(conversionError, 1,
             R"("3.40282357e38" is out of range for a single)")),  // rounds to 2^128
    gives("1.4e-45", 0x1p-149f),                                   // smallest subnormal
    gives("-0", -0.0f),
    gives("   \t 1.5  remark, ignored", 1.5f),
    gives("1.5\r\n", 1.5f),
    fails("1.5\r\r\n", at(syntaxError, 1,
                          R"("1.5\r" is not a number)")),  // the CR that stays is part of the token
    fails("'1.5'",
          at(conversionError, 1, R"("'1.5'" is a quoted text where a number is expected)")),
    fails("\"1.5\"",
          at(conversionError, 1, R"("\"1.5\"" is a quoted text where a number is expected)")),
    fails(")", at(syntaxError, 1, R"-(")" is not a number)-")),
    fails("inf", at(syntaxError, 1, R"("inf" is not a number)")),
    fails("nan", at(syntaxError, 1, R"("nan" is not a number)")),
    fails("x", at(syntaxError, 1, R"("x" is not a number)")),
    gives("(1.5, 2.5)", 1.5f),
    gives("( 1.5 2.5 )", 1.5f),
    gives("(1.5,2.5)x", 1.5f),
    fails("(1.5)", at(syntaxError, 1, R"-("(1.5)" is not a pair of two numbers)-")),
    fails("(1.5, 2.5", at(syntaxError, 1, R"("(1.5, 2.5" is not a pair of two numbers)")),
    fails("(1.5, x)", at(syntaxError, 7, R"("x" is not a number)")),
    fails("(1.5, 2E39)", at(conversionError, 7, R"("2E39" is out of range for a single)")),
    fails("(1.5,\n2.5)", at(syntaxError, 1, R"("(1.5," is not a pair of two numbers)")),
    fails("(T, F)", at(syntaxError, 2, R"("T" is not a number)")),
    gives(",", unchangedReal),
    gives("/", unchangedReal),
    gives(" ,1.5", unchangedReal),
    gives("\n\n  ,1.5", unchangedReal),  // a comma first on the statement's line
    gives("3*1.5", 1.5f),
    gives("3*", unchangedReal),
    gives("3* 1.5", unchangedReal),
    gives("+1*2", 2.0f),
    fails(
        "2.5*1",
        at(conversionError, 1,
           R"("2.5" is a repeat count that is not an integer)")),  // a count that is not an integer
    fails("1E0*1", at(conversionError, 1, R"("1E0" is a repeat count that is not an integer)")),
    fails("9999999999*1",
          at(conversionError, 1, R"("9999999999" is out of range for a 32-bit integer)")),
    fails("1+2*1", at(conversionError, 1, R"("1+2" has a sign after a digit)")),
    fails("*5", at(syntaxError, 1, R"("*5" has no repeat count before its asterisk)")),
    fails("x*5", at(syntaxError, 1, R"("x" is not a number)")),
    fails("2*3*4", at(syntaxError, 1, R"("2*3*4" has two repeat counts)")),
    fails("2*/", at(syntaxError, 3, R"("/" is not a number)")),
    fails("2*'a'", at(conversionError, 3, R"("'a'" is a quoted text where a number is expected)")),
    fails("", endOfInput(0, "the file ended before the value was read")),
    fails("\n \t\n", endOfInput(2, "the file ended before the value was read")),
};

TEST(RealDestination, ReadsEveryRow) {
  for (const RealRow& row : realRows) {
    TemporaryInput input(row.input);
    float value = unchangedReal;
    try {
      readStatement(input.reader, {realDestination(value)});
      EXPECT_EQ("", row.failure) << '"' << row.input << "\" gave " << value;
      if (row.failure.empty()) {
        EXPECT_EQ(bitsOf(value), bitsOf(row.expected)) << '"' << row.input << "\" gave " << value;
      }
    } catch (const FatalError& error) {
      EXPECT_EQ(std::string(kindText(error.kind)) + ", " + placedReason(error), row.failure)
          << '"' << row.input << '"';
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
    {"1.0,\n,3.0", {1, q, 3}},  // a comma at a line's end and one at the next line's start
    {"1.0\n,3.0", {1, q, 3}},   // a comma first on a line taken for a later value
    {"1.0\n  \n , 3.0", {1, q, 3}},
    {",,,", {p, q, s}},
    {"1.0,,,", {1, q, s}},
    {"2*,3.0", {p, q, 3}},  // r*, gives r null values and consumes the comma
    {"2*,,3.0", {p, q, s}},
    {"2*\n5", {p, q, 5}},
    {"1.0 2*9", {1, 9, 9}},
    {"5*1", {1, 1, 1}},
    {"0*4 5 6", {4, 5, 6}},  // a count below 1 serves one destination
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
    readStatement(input.reader, {realDestination(values[0]), realDestination(values[1]),
                                 realDestination(values[2])});
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(values[i], row.expected[i]) << '"' << row.input << "\" destination " << i + 1;
  }
}

}  // namespace
