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
  std::string failure;  // as failureOf gives it; "" when the value is read
};

IntegerRow givesInteger(std::string input, int32_t expected) {
  return {std::move(input), expected, ""};
}
// The fault of a value that begins at `column` of the only line.
IntegerRow failsInteger(std::string input, FailureKind kind, int column, const std::string& what) {
  return {std::move(input), 0, failure(kind, 1, column, what)};
}

const std::string outOfRange = " is out of range for a 32-bit integer";

// The integer forms one by one: signs, the int32 limits, real forms
// truncated toward zero, a sign after a digit, truth values.
const IntegerRow integerRows[] = {
    givesInteger("42", 42),
    givesInteger("+7", 7),
    givesInteger("2147483647", INT32_MAX),
    failsInteger("2147483648", conversionError, 1, R"("2147483648")" + outOfRange),
    givesInteger("2.9", 2),
    givesInteger("-2.9", -2),
    givesInteger("1E3", 1000),
    givesInteger("0.5", 0),
    failsInteger("1+5", conversionError, 1, R"("1+5" has a sign after a digit)"),
    givesInteger("T", -1),
    // Further: leading zeros, both limits in integer and real form, pairs,
    // repeats, null values and quoted texts.
    givesInteger("F", 0),
    givesInteger("-2147483648", INT32_MIN),
    failsInteger("-2147483649", conversionError, 1, R"("-2147483649")" + outOfRange),
    givesInteger("0000000000042", 42),
    failsInteger("12345678901", conversionError, 1, R"("12345678901")" + outOfRange),
    failsInteger("99999999999999999999999", conversionError, 1,
                 R"("99999999999999999999999")" + outOfRange),
    givesInteger("2147483647.9", INT32_MAX),  // truncation toward zero stays in range
    givesInteger("-2147483648.9", INT32_MIN),
    failsInteger("2147483648.0", conversionError, 1, R"("2147483648.0")" + outOfRange),
    failsInteger("-2147483649.0", conversionError, 1, R"("-2147483649.0")" + outOfRange),
    failsInteger("1E10", conversionError, 1, R"("1E10")" + outOfRange),
    failsInteger("1D400", conversionError, 1,
                 R"("1D400")" + outOfRange),  // beyond the largest double
    givesInteger("1E-400", 0),
    givesInteger("-0", 0),
    givesInteger("(3, 4)", 3),
    givesInteger("(3.9 4.5)", 3),
    failsInteger("(3, 1E10)", conversionError, 5, R"("1E10")" + outOfRange),
    givesInteger("3*8", 8),
    givesInteger(",", unchangedInteger),
    failsInteger("'7'", conversionError, 1, R"("'7'" is a quoted text where a number is expected)"),
    failsInteger(" 'it''s' 7", conversionError, 2,
                 R"("'it''s'" is a quoted text where a number is expected)"),
    failsInteger("\"7", conversionError, 1, R"("\"7" is a quoted text where a number is expected)"),
    failsInteger("abc", syntaxError, 1, R"("abc" is not a number)"),
    failsInteger("4x", syntaxError, 1, R"("4x" is not a number)"),
    failsInteger("1-5-2", conversionError, 1, R"("1-5-2" has a sign after a digit)"),
    failsInteger("1.5-2-3", conversionError, 1, R"("1.5-2-3" has "-" after its exponent)"),
};

TEST(IntegerDestination, ReadsEveryRow) {
  for (const IntegerRow& row : integerRows) {
    TemporaryInput input(row.input);
    int32_t value = unchangedInteger;
    try {
      readStatement(input.reader, {integerDestination(value)});
      EXPECT_EQ("", row.failure) << '"' << row.input << "\" gave " << value;
      if (row.failure.empty()) {
        EXPECT_EQ(value, row.expected) << '"' << row.input << '"';
      }
    } catch (const FatalError& error) {
      EXPECT_EQ(std::string(kindText(error.kind)) + ", " + placedReason(error), row.failure)
          << '"' << row.input << '"';
    }
  }
}

}  // namespace
