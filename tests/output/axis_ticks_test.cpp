/*
 * Checks how an axis gets its ticks. roundStep picks a step of 1, 2 or 5 times a power of ten,
 * held as an integer mantissa and a decimal exponent, and linearTicks and the multiple functions
 * take that step to place ticks or widen the ends. logTicks and the roundValue functions do the
 * same for a logarithmic axis, and decimalLabel is checked on its own.
 */
#include "output/axis_ticks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> labelsOf(const std::vector<AxisTick>& ticks) {
  std::vector<std::string> labels;
  for (const AxisTick& tick : ticks) labels.push_back(tick.label);
  return labels;
}

struct StepRow {
  double span;
  int intervals;
  int64_t mantissa;
  int exponent;
};

// The step must reach span / intervals: 47 / 7 is about 6.7, past 5, so the answer is 10, held as
// {1, 1}. An exact fit is kept: 3e7 / 6 gives 5e6, held as {5, 6}.
TEST(RoundStep, TheSmallestOneTwoOrFiveTimesAPowerOfTenThatCoversTheSpan) {
  const StepRow rows[] = {
      {10.0, 10, 1, 0},
      {10.0, 5, 2, 0},
      {10.0, 4, 5, 0},
      {10.0, 2, 5, 0},
      {10.0, 1, 1, 1},
      {11.0, 1, 2, 1},
      {0.3, 3, 1, -1},
      {0.6, 3, 2, -1},
      {47.0, 7, 1, 1},
      {0.0042, 5, 1, -3},
      {3e7, 6, 5, 6},
      // 0.7 / 7 is a hair above 0.1 in double: the step stays 0.1.
      {0.7, 7, 1, -1},
  };
  for (const StepRow& row : rows) {
    const RoundStep step = roundStep(row.span, row.intervals);
    EXPECT_EQ(step.mantissa, row.mantissa) << row.span << " / " << row.intervals;
    EXPECT_EQ(step.exponent, row.exponent) << row.span << " / " << row.intervals;
  }
}

TEST(LinearTicks, ExactDecimalsAtEveryMultipleOfTheStep) {
  const std::vector<AxisTick> ticks = linearTicks(0.0, 1.0, RoundStep{1, -1});
  EXPECT_EQ(labelsOf(ticks), (std::vector<std::string>{"0", "0.1", "0.2", "0.3", "0.4", "0.5",
                                                       "0.6", "0.7", "0.8", "0.9", "1"}));
  EXPECT_EQ(ticks[3].value, 0.3);  // not 3 * 0.1 = 0.30000000000000004
  // The ends need not be multiples of the step: from -7 to 12 by 5 the ticks start at -5 and stop
  // at 10, inside the range.
  EXPECT_EQ(labelsOf(linearTicks(-7.0, 12.0, RoundStep{5, 0})),
            (std::vector<std::string>{"-5", "0", "5", "10"}));
  EXPECT_EQ(labelsOf(linearTicks(1.0, 5.0, RoundStep{1, 0})),
            (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(LinearTicks, TheAxisWidensToMultiplesOfTheStep) {
  EXPECT_EQ(multipleBelow(4.3, RoundStep{5, 0}), 0.0);
  EXPECT_EQ(multipleAbove(40.6, RoundStep{5, 0}), 45.0);
  EXPECT_EQ(multipleAbove(45.0, RoundStep{5, 0}), 45.0);
  // Below means towards minus infinity, not towards zero: with a step of 0.2, -0.25 goes to -0.4.
  EXPECT_EQ(multipleBelow(-0.25, RoundStep{2, -1}), -0.4);
  EXPECT_EQ(multipleAbove(0.30000000000000004, RoundStep{1, -1}), 0.3);  // within rounding of 0.3
}

TEST(LogTicks, DecadesAndAcrossAtMostThreeDecadesTwoAndFiveTimesThem) {
  // From 0.5 to 200 is a factor of 400, about 2.6 decades, so the 2s and 5s are labelled too.
  EXPECT_EQ(labelsOf(logTicks(0.5, 200.0)),
            (std::vector<std::string>{"0.5", "1", "2", "5", "10", "20", "50", "100", "200"}));
  // Four decades: 2 and 5 times a power stay as minor ticks, unlabelled.
  EXPECT_EQ(labelsOf(logTicks(1.0, 10000.0)),
            (std::vector<std::string>{"1", "", "", "10", "", "", "100", "", "", "1000", "", "",
                                      "10000"}));
  EXPECT_EQ(roundValueBelow(0.37), 0.2);
  EXPECT_EQ(roundValueBelow(1000.0), 1000.0);
  EXPECT_EQ(roundValueAbove(1100.0), 2000.0);
  EXPECT_EQ(roundValueAbove(6.0), 10.0);
  EXPECT_EQ(roundValueAbove(0.05), 0.05);
}

struct LabelRow {
  int64_t digits;
  int exponent;
  const char* label;
};

// The value is digits times ten to the exponent. Trailing zeros go, so {2500, -2} reads 25, and
// the form depends on the value and not on the exponent given: {5, 6} is still fixed, {1, 7} is
// not.
TEST(DecimalLabel, FixedFromAMillionthToBelowTenMillionScientificBeyond) {
  const LabelRow rows[] = {
      {0, 5, "0"},         {25, -1, "2.5"},       {-5, -2, "-0.05"}, {2500, -2, "25"},
      {1, -6, "0.000001"}, {1, -7, "1e-07"},      {5, 6, "5000000"}, {1, 7, "1e+07"},
      {25, 6, "2.5e+07"},  {-12, 40, "-1.2e+41"}, {20, 0, "20"},
  };
  for (const LabelRow& row : rows)
    EXPECT_EQ(decimalLabel(row.digits, row.exponent), row.label)
        << row.digits << "e" << row.exponent;
}

}  // namespace
