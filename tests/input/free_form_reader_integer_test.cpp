// The free-form reader into integer destinations.
#include "input/free_form_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/fatal_error.h"
#include "statement_checks.h"
#include "temporary_input.h"

namespace {

// ---- One integer destination -------------------------------------------------

struct IntegerRow {
  std::string input;
  int32_t expected;
  bool fails;
  FailureKind kind;
};

IntegerRow givesInteger(std::string input, int32_t expected) { return {std::move(input), expected, false, {}}; }
IntegerRow failsInteger(std::string input, FailureKind kind) { return {std::move(input), 0, true, kind}; }

// The integer forms one by one: signs, the int32 limits, real forms
// truncated toward zero, a sign after a digit, truth values.
const IntegerRow integerRows[] = {
    givesInteger("42", 42),
    givesInteger("+7", 7),
    givesInteger("2147483647", INT32_MAX),
    failsInteger("2147483648", conversionError),
    givesInteger("2.9", 2),
    givesInteger("-2.9", -2),
    givesInteger("1E3", 1000),
    givesInteger("0.5", 0),
    failsInteger("1+5", conversionError),
    givesInteger("T", -1),
    // Further: leading zeros, both limits in integer and real form, pairs,
    // repeats, null values and quoted texts.
    givesInteger("F", 0),
    givesInteger("-2147483648", INT32_MIN),
    failsInteger("-2147483649", conversionError),
    givesInteger("0000000000042", 42),
    failsInteger("12345678901", conversionError),
    failsInteger("99999999999999999999999", conversionError),
    givesInteger("2147483647.9", INT32_MAX),  // truncation toward zero stays in range
    givesInteger("-2147483648.9", INT32_MIN),
    failsInteger("2147483648.0", conversionError),
    failsInteger("-2147483649.0", conversionError),
    failsInteger("1E10", conversionError),
    failsInteger("1D400", conversionError),  // beyond the largest double
    givesInteger("1E-400", 0),
    givesInteger("-0", 0),
    givesInteger("(3, 4)", 3),
    givesInteger("(3.9 4.5)", 3),
    failsInteger("(3, 1E10)", conversionError),
    givesInteger("3*8", 8),
    givesInteger(",", unchangedInteger),
    failsInteger("'7'", conversionError),
    failsInteger("abc", syntaxError),
    failsInteger("4x", syntaxError),
};

TEST(IntegerDestination, ReadsEveryRow) {
  for (const IntegerRow& row : integerRows) {
    TemporaryInput input(row.input);
    int32_t value = unchangedInteger;
    try {
      readStatement(input.reader, {integerDestination(value)});
      EXPECT_FALSE(row.fails) << '"' << row.input << "\" gave " << value;
      if (!row.fails) {
        EXPECT_EQ(value, row.expected) << '"' << row.input << '"';
      }
    } catch (const FatalError& error) {
      EXPECT_TRUE(row.fails) << '"' << row.input << "\" raised " << kindText(error.kind);
      if (row.fails) {
        EXPECT_EQ(error.kind, row.kind) << '"' << row.input << '"';
      }
    }
  }
}

}  // namespace
