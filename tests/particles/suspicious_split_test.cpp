/*
 * Turns a plain list of particle counts into a dose table and checks the warnings text by text. A
 * realization is reported when it holds strictly less than a tenth of the largest count, so 10
 * beside 100 passes.
 */
#include "particles/suspicious_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the list by value because the table only points into it: the copy is writable and outlives
// the call that reads it.
std::vector<std::string> warningsOf(std::vector<int32_t> counts) {
  DoseTable table;
  table.counts = counts.data();
  table.realizations = static_cast<int32_t>(counts.size());
  std::vector<std::string> texts;
  for (const Warning& warning : suspiciousSplitWarnings(table)) {
    EXPECT_EQ(warning.path, "");
    EXPECT_EQ(warning.line, 0);
    texts.push_back(warning.text);
  }
  return texts;
}

TEST(SuspiciousSplit, NamesEachRealizationUnderATenthOfTheLargestAndCountsTheRest) {
  EXPECT_EQ(warningsOf({2214, 2200, 1, 2210}),
            std::vector<std::string>{"realization 3 holds 1 particle, under a tenth of the "
                                     "largest 2214: the reference position may recur inside a "
                                     "realization"});
  // A tenth exactly is no warning; a single realization never is.
  EXPECT_EQ(warningsOf({100, 10}), std::vector<std::string>{});
  EXPECT_EQ(warningsOf({0}), std::vector<std::string>{});
  // Seven realizations lie under 22 here. Five get a text of their own and the last text counts
  // the other two, hence six.
  const std::vector<std::string> many = warningsOf({220, 4, 4, 4, 4, 4, 1, 2});
  ASSERT_EQ(many.size(), 6u);
  EXPECT_EQ(many[0],
            "realization 2 holds 4 particles, under a tenth of the largest 220: the reference "
            "position may recur inside a realization");
  EXPECT_EQ(many[5], "2 more realizations hold under a tenth of the largest 220");
  EXPECT_EQ(warningsOf({220, 4, 4, 4, 4, 4, 1})[5],
            "1 more realization holds under a tenth of the largest 220");
}

}  // namespace
