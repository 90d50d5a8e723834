/*
 * Compares, character by character, the text that doubles become when shown. significantText drops
 * trailing zeros, while quotedFigures and halfWidthText keep them, because there the last digit
 * marks the precision. In a quoted pair the rounded half-width decides the last place of the mean.
 */
#include "output/figure_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(SignificantText, FiveDigitsFromTheExactValueInTheShorterForm) {
  struct Row {
    double value;
    int digits;
    const char* shown;
  };
  const Row rows[] = {
      {13.303694, 5, "13.304"},
      {0.38241664, 5, "0.38242"},
      {18.463999938964843, 5, "18.464"},  // a model-1 dose of a stored 184.64
      {0x1.2ap+3, 5, "9.3125"},           // exact, no digit added
      {100.0, 5, "100"},                  // trailing zeros dropped
      {123456.0, 5, "1.2346e+05"},
      {0.0000123456, 5, "1.2346e-05"},
      {-0.5, 5, "-0.5"},
      {0.0, 5, "0"},
      {2.0264733, 2, "2"},
      {std::numeric_limits<double>::quiet_NaN(), 5, "NaN"},
      {std::numeric_limits<double>::infinity(), 5, "Infinity"},
      {-std::numeric_limits<double>::infinity(), 5, "-Infinity"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(significantText(row.value, row.digits), row.shown) << row.value;
}

TEST(QuotedFigures, TheHalfWidthToTwoSignificantDigitsAndTheMeanToTheSamePlace) {
  struct Row {
    double mean;
    double half;
    const char* quotedMean;
    const char* quotedHalf;
  };
  // The place comes from the half-width after rounding: 9.96 becomes 10, which ends at the units,
  // so 99.99 is quoted as 100 and not as 100.0. 256.7 becomes 260, which ends at the tens, hence
  // 1230. A mean that rounds to zero loses its minus sign.
  const Row rows[] = {
      {13.303694, 0.38241664, "13.30", "0.38"}, {7.4344516, 0.31115636, "7.43", "0.31"},
      {112.55042, 2.0264733, "112.6", "2.0"},   {13.3, 0.0996, "13.30", "0.10"},
      {1234.5, 256.7, "1230", "260"},           {0.000123456, 0.00000123, "0.0001235", "0.0000012"},
      {-0.001, 0.38, "0.00", "0.38"},           {99.99, 9.96, "100", "10"},
  };
  for (const Row& row : rows) {
    const QuotedFigures figures = quotedFigures(row.mean, row.half);
    EXPECT_EQ(figures.mean, row.quotedMean) << row.mean << " " << row.half;
    EXPECT_EQ(figures.half, row.quotedHalf) << row.mean << " " << row.half;
  }
}

TEST(HalfWidthText, TwoSignificantDigitsOrTheValueWhereThereIsNoWidth) {
  EXPECT_EQ(halfWidthText(0.38241664), "0.38");
  EXPECT_EQ(halfWidthText(0.0996), "0.10");
  EXPECT_EQ(halfWidthText(256.7), "260");
  // Neither zero nor infinity has a leading digit to count two places from.
  EXPECT_EQ(halfWidthText(0.0), "0");
  EXPECT_EQ(halfWidthText(std::numeric_limits<double>::infinity()), "Infinity");
}

}  // namespace
