/*
 * Checks columnValuesAtRanks against sortedAtRanks, bit for bit, on the tricky columns and on a
 * short random one. The caller owns the scratch and the output array; the column itself must come
 * back unchanged. The bucket counts must be 0 again after a call, since one scratch serves many
 * columns.
 */
#include "dose/rank_buckets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "tricky_doses.h"

namespace {

// One scratch for every column in turn, in either order: what one column
// leaves in it must not reach the next.
TEST(ColumnValuesAtRanks, TheValuesASortPutsAtTheRanksBitForBit) {
  const std::vector<Spread> all = trickySpreads();
  ColumnRankScratch scratch;
  // The second pass runs the columns backwards on the same scratch, so a column follows a
  // different neighbour and leftovers from a larger or a smaller one can show.
  for (const bool reversed : {false, true}) {
    for (std::size_t c = 0; c < all.size(); ++c) {
      const Spread& column = all[reversed ? all.size() - 1 - c : c];
      const std::size_t n = column.doses.size();
      const std::vector<std::size_t> ranks = rowRanksOf(n);
      const std::vector<float> expected = sortedAtRanks(column.doses, ranks);
      const std::vector<float> unread = column.doses;
      std::vector<float> found(ranks.size());
      columnValuesAtRanks(column.doses.data(), n, ranks.data(), ranks.size(), scratch,
                          found.data());
      for (std::size_t i = 0; i < ranks.size(); ++i)
        EXPECT_EQ(bitsOf(found[i]), bitsOf(expected[i])) << column.name << ", rank " << ranks[i];
      EXPECT_EQ(column.doses, unread) << column.name << ": the column is only read";
      EXPECT_TRUE(std::all_of(scratch.buckets.begin(), scratch.buckets.end(),
                              [](uint32_t count) { return count == 0; }))
          << column.name << ": the counts are left all 0";
    }
  }
}

// Every rank of a column, so that every bucket holding a value is a slot.
TEST(ColumnValuesAtRanks, EveryRankOfAShortColumn) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> pick(-20, 20);
  std::vector<float> values(400);
  // The first draw is 0 about once in 41 and gives -0.0f; otherwise a second draw is scaled, and
  // its 0 gives +0.0f. With 400 values from -30 to 30 in steps of 1.5, duplicates are certain.
  for (float& v : values) v = pick(random) == 0 ? -0.0f : static_cast<float>(pick(random)) * 1.5f;
  std::vector<std::size_t> ranks(values.size());
  // Ranks count from 1, so rank 1 is the smallest value and rank 400 the largest.
  for (std::size_t i = 0; i < ranks.size(); ++i) ranks[i] = i + 1;
  const std::vector<float> expected = sortedAtRanks(values, ranks);
  ColumnRankScratch scratch;
  std::vector<float> found(ranks.size());
  columnValuesAtRanks(values.data(), values.size(), ranks.data(), ranks.size(), scratch,
                      found.data());
  for (std::size_t i = 0; i < ranks.size(); ++i)
    EXPECT_EQ(bitsOf(found[i]), bitsOf(expected[i])) << "rank " << i + 1;
}

}  // namespace
