#include "output/csv.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

TEST(CsvField, QuotesOnlyWhatMustBeQuoted) {
  const struct {
    std::string text;
    std::string field;
  } cases[] = {
      {"ms2.txt", "ms2.txt"},
      {"", ""},
      {" blanks stay ", " blanks stay "},
      {"r\xc3\xa9sultats/ms2.txt", "r\xc3\xa9sultats/ms2.txt"},  // UTF-8 as given
      {"a,b.dpm", "\"a,b.dpm\""},
      {"say \"hi\".dpm", "\"say \"\"hi\"\".dpm\""},
      {"\"", "\"\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
      {"'apostrophes' need nothing", "'apostrophes' need nothing"},
      // Names are data: what a spreadsheet would run as a formula is
      // written as it is, neither quoted nor prefixed (docs/command-line.md).
      {"=1+1.txt", "=1+1.txt"},
      {"+1.dpm", "+1.dpm"},
      {"-2.dpm", "-2.dpm"},
      {"@SUM(A1).txt", "@SUM(A1).txt"},
      {"=HYPERLINK(\"x\").txt", "\"=HYPERLINK(\"\"x\"\").txt\""},
  };
  for (const auto& c : cases) EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

TEST(CsvRecord, JoinsFieldsWithCommasAndEndsInCrLf) {
  // The empty last field still has its comma before it, so the number of columns can be read from
  // the line.
  EXPECT_EQ(csvRecord({"a", "", "b,c", ""}), "a,,\"b,c\",\r\n");
  EXPECT_EQ(csvRecord({"", "x"}), ",x\r\n");
  EXPECT_EQ(csvRecord({"only"}), "only\r\n");
}

TEST(ShortestReal, IsTheShortestTextOfTheFloat) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {18.5f, "18.5"},
      {2.0f, "2"},
      {0x1.99999ap-4f, "0.1"},        // the float nearest 0.1
      {0x1.a9b7dcp+3f, "13.303694"},  // a mean RED of the examples/ batch
      {0x1.629fbep+1f, "2.7705"},     // the t-value at 4 degrees of freedom
      {0x1p-149f, "1e-45"},           // the smallest denormal
      {FLT_MAX, "3.4028235e+38"},
      {0x1.ad7f2ap-24f, "1e-07"},  // the float nearest 1e-7
      {-0.0f, "-0"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {-std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortestReal(c.value), c.text) << c.text;
}

// A float widened to double needs more digits, because its neighbours are now doubles: 0.1 would
// read back as a different double.
TEST(ShortestReal, DoublesShowTheDigitsOfADouble) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {static_cast<double>(0x1.99999ap-4f), "0.10000000149011612"},  // the float nearest 0.1
      {0x1.99999ap-4f / 10.0, "0.010000000149011612"},               // that float over 10
      {0x1.bd6872p+3f / 10.0, "1.3918999671936034"},  // the float nearest 13.919, over 10
      {0.1, "0.1"},
      {1e-5, "1e-05"},
      {123456789.0, "123456789"},
      {0x1.fffffffffffffp+1023, "1.7976931348623157e+308"},  // the largest double
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortestReal(c.value), c.text) << c.text;
}

TEST(ShortestReal, ReadsBackAsTheSameFloat) {
  // The fixed seed gives the same patterns in every run, so a failure can be repeated.
  std::mt19937 bits(20260101);  // 32-bit results in a wider type
  for (int i = 0; i < 200000; ++i) {
    const auto pattern = static_cast<uint32_t>(bits());
    float value;
    std::memcpy(&value, &pattern, sizeof value);
    if (value != value) continue;  // NaN has no value to read back
    const std::string text = shortestReal(value);
    const float back = std::strtof(text.c_str(), nullptr);
    uint32_t backPattern;
    std::memcpy(&backPattern, &back, sizeof backPattern);
    // Comparing bits instead of values also tells -0 from 0, which compare equal as floats. The
    // assertion ends the test at the first mismatch instead of reporting thousands.
    ASSERT_EQ(backPattern, pattern) << text;
  }
}

}  // namespace
