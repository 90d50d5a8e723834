/*
 * Checks that valuesAtRanks gives the bits sortedAtRanks gives, however the doses are cut into
 * columns and however many threads are asked for. The columns point into the spread's own doses,
 * so no layout copies them and the spread has to outlive the calls.
 */
#include "dose/ranks_on_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tricky_doses.h"

namespace {

TEST(ValuesAtRanks, TheValuesASortPutsAtTheRanksOnAnyThreadsAndColumns) {
  for (const Spread& spread : trickySpreads()) {
    const std::size_t n = spread.doses.size();
    const std::vector<std::size_t> ranks = rowRanksOf(n);
    const std::vector<float> expected = sortedAtRanks(spread.doses, ranks);
    // One column, and columns of uneven lengths with empty ones among them.
    std::vector<std::vector<DoseColumn>> layouts = {
        {{spread.doses.data(), static_cast<int32_t>(n)}}};
    std::vector<DoseColumn> uneven;
    // Lengths grow as 1, 4, 13, 40, and min cuts the last one to what is left: 10 doses give 1, 4
    // and 5. An empty column with a null pointer precedes each.
    for (std::size_t start = 0, length = 1; start < n; start += length, length = length * 3 + 1) {
      uneven.push_back({nullptr, 0});
      uneven.push_back(
          {spread.doses.data() + start, static_cast<int32_t>(std::min(length, n - start))});
    }
    layouts.push_back(uneven);
    for (const auto& columns : layouts) {
      for (const int threads : {1, 2, 7, 16}) {
        const std::vector<float> found = valuesAtRanks(DoseSequence(columns), ranks, threads);
        // Ends the test on a wrong size, because the loop below indexes found by rank position.
        ASSERT_EQ(found.size(), ranks.size());
        for (std::size_t i = 0; i < ranks.size(); ++i)
          EXPECT_EQ(bitsOf(found[i]), bitsOf(expected[i]))
              << spread.name << ", " << columns.size() << " columns, " << threads
              << " threads, rank " << ranks[i];
      }
    }
  }
}

}  // namespace
