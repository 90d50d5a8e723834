#include "dose/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dose/student_t.h"
#include "math_error_expectation.h"

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

std::optional<RunSummary> summarize(const std::vector<float>& reds) {
  return summarizeRealizations(reds.data(), static_cast<int32_t>(reds.size()));
}

struct SummaryRow {
  const char* name;
  std::vector<float> reds;
  RunSummary expected;
};

TEST(SummarizeRealizations, ExamplesGiveTheirExactFloats) {
  const SummaryRow rows[] = {
      // sd = sqrt(2), se = sqrt(2)/sqrt(2) rounds to 1; t of row 1 at df 1
      // (3.641 - 19.326 + 28.391).
      {"REDs 1 and 3",
       {1.0f, 3.0f},
       {2, 2.0f, 0x1.6a09e6p+0f, 1.0f, 0x1.96978ep+3f, 0x1.96978ep+3f}},
      // Row 1 at df 2: 4 * 3.641 - 2 * 19.326 + 28.391 = 4.303.
      {"REDs 10, 10, 10", {10.0f, 10.0f, 10.0f}, {3, 10.0f, 0.0f, 0.0f, 0x1.13645cp+2f, 0.0f}},
      // sd = sqrt(2.5), se = sqrt(0.5); row 2 at df 4: 2.7705, not 2.776.
      {"REDs 1 to 5",
       {1.0f, 2.0f, 3.0f, 4.0f, 5.0f},
       {5, 3.0f, 0x1.94c584p+0f, 0x1.6a09e6p-1f, 0x1.629fbep+1f, 0x1.f58398p+0f}},
      // The mean adds RED/7 and rounds at every step: 59.499996, where the
      // rounded sum over 7 would be 59.5.
      {"running mean rounds each step",
       {0.1f, 130.2f, 20.0f, 2.9f, 2.9f, 130.2f, 130.2f},
       {7, 0x1.dbfffep+5f, 0x1.09c9b2p+6f, 0x1.91d56p+4f, 0x1.392d76p+1f, 0x1.eb953ep+5f}},
      // ss held in float would give sd 0x1.285d4cp+5; se from the unrounded
      // sd would give 0x1.563652p+4.
      {"ss in double, se from the stored sd",
       {21.4f, 78.2f, 91.0f},
       {3, 0x1.fc4442p+5f, 0x1.285d4ep+5f, 0x1.563654p+4f, 0x1.13645cp+2f, 0x1.702284p+6f}},
  };
  for (const SummaryRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<RunSummary> summary = summarize(row.reds);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->realizations, row.expected.realizations);
    EXPECT_EQ(summary->meanRed, row.expected.meanRed) << std::hexfloat << summary->meanRed;
    EXPECT_EQ(summary->standardDeviation, row.expected.standardDeviation)
        << std::hexfloat << summary->standardDeviation;
    EXPECT_EQ(summary->standardError, row.expected.standardError)
        << std::hexfloat << summary->standardError;
    EXPECT_EQ(summary->tValue, row.expected.tValue) << std::hexfloat << summary->tValue;
    EXPECT_EQ(summary->halfWidth, row.expected.halfWidth) << std::hexfloat << summary->halfWidth;
  }
}

TEST(SummarizeRealizations, FewerThanTwoRealizationsGiveNoSummary) {
  const float reds[] = {5.0f, nan};
  EXPECT_FALSE(summarizeRealizations(reds, 1).has_value());
  EXPECT_FALSE(summarizeRealizations(reds, 0).has_value());
  EXPECT_FALSE(summarizeRealizations(reds, -1).has_value());
  EXPECT_FALSE(summarizeRealizations(nullptr, 0).has_value());
}

TEST(SummarizeRealizations, NonFiniteRedStopsInSqrt) {
  const std::vector<std::vector<float>> cases = {{1.0f, inf}, {-inf, 1.0f},      {inf, inf},
                                                 {nan, 1.0f}, {1.0f, 2.0f, nan}, {-inf, -inf}};
  for (const std::vector<float>& reds : cases) {
    SCOPED_TRACE(testing::Message() << reds[0] << ", " << reds[1]);
    expectMathStop([&] { summarize(reds); }, sqrtDomain);
  }
}

// The t-value at df, from n = df + 1 REDs of 0 (equal REDs of 7 would leave
// a mean of 7 less one ulp for some n, the running mean rounding at every
// step). Its tValueTable row is chosen by integer comparisons and gives
// t = (df^2 c2 - df c1) + c0.
TEST(SummarizeRealizations, TValueTableRowsAndTheirBoundaries) {
  const struct {
    int32_t df;
    float t;
  } rows[] = {
      {1, 0x1.96978ep+3f},     // 12.706, row 1
      {2, 0x1.13645cp+2f},     // 4.303
      {3, 0x1.974bcap+1f},     // 3.182, last of row 1
      {4, 0x1.629fbep+1f},     // 2.7705, first of row 2
      {8, 0x1.28346cp+1f},     // 2.3141, last of row 2
      {9, 0x1.217c1cp+1f},     // 2.2616, first of row 3
      {13, 0x1.1487fcp+1f},    // 2.1604, last of row 3
      {14, 0x1.11d14ep+1f},    // 2.1392, first of row 4: the step down of 0.02
      {25, 0x1.05fd8cp+1f},    // 2.0468, last of row 4
      {26, 0x1.05f06ep+1f},    // 2.0464, first of row 5
      {39, 0x1.01c77ap+1f},    // 2.0139, last of row 5
      {40, 0x1.02ee64p+1f},    // 2.0229, first of row 6: the step up of 0.01
      {120, 0x1.fc710ep+0f},   // 1.9861, last of row 6
      {121, 0x1.fad1ccp+0f},   // 1.97976, the exact quantile from here on
      {122, 0x1.fac70ep+0f},   // 1.97960
      {1000, 0x1.f65bdap+0f},  // 1.96234
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.df);
    const std::vector<float> reds(static_cast<std::size_t>(row.df) + 1, 0.0f);
    const std::optional<RunSummary> summary = summarize(reds);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->tValue, row.t) << std::hexfloat << summary->tValue;
    EXPECT_EQ(summary->meanRed, 0.0f);
    EXPECT_EQ(summary->halfWidth, 0.0f);
  }
}

TEST(SummarizeRealizations, TValueFromDf121MatchesPublishedValues) {
  const struct {
    int32_t df;
    double t;  // published, 4 decimals
  } rows[] = {{121, 1.9798}, {1000, 1.9623}};
  for (const auto& row : rows) {
    const std::vector<float> reds(static_cast<std::size_t>(row.df) + 1, 1.0f);
    EXPECT_NEAR(summarize(reds)->tValue, row.t, 0.00005) << row.df;
  }
}

// What the documentation says of the fitted t: within 0.69% of the exact
// quantile, farthest at 33 degrees of freedom (2.0205 against 2.034515).
TEST(SummarizeRealizations, TheFittedTValueStaysWithinSevenTenthsOfAPercentOfTheQuantile) {
  double worst = 0.0;
  int32_t worstAt = 0;
  for (int32_t df = 1; df <= 120; ++df) {
    const std::vector<float> reds(static_cast<std::size_t>(df) + 1, 1.0f);
    const double exact = studentT975(df);
    const double off = (static_cast<double>(summarize(reds)->tValue) - exact) / exact;
    if (std::fabs(off) > std::fabs(worst)) worst = off, worstAt = df;
  }
  EXPECT_EQ(worstAt, 33);
  EXPECT_NEAR(worst, -0.00689, 0.000005);
}

}  // namespace
