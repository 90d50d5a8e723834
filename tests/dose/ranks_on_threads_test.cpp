#include "dose/ranks_on_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dose/dose_distribution.h"
#include "dose/dose_order.h"

namespace {

uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct Spread {
  std::string name;
  std::vector<float> doses;
};

std::vector<Spread> spreads() {
  std::mt19937 random(5);
  std::vector<Spread> all;
  std::lognormal_distribution<float> skewed(3.0f, 1.2f);
  Spread lognormal{"lognormal", std::vector<float>(300000)};
  for (float& d : lognormal.doses) d = skewed(random);
  all.push_back(lognormal);
  // Both zeros, negatives and repeats: the order puts -0 before +0.
  Spread signs{"signs and zeros", std::vector<float>(200001)};
  std::uniform_int_distribution<int> pick(-40, 40);
  for (float& d : signs.doses) {
    const int k = pick(random);
    d = k == 0 ? (random() % 2 ? 0.0f : -0.0f) : static_cast<float>(k) * 0.125f;
  }
  all.push_back(signs);
  // Nearly all in one bucket: the selection runs in a copy of them all.
  Spread equal{"nearly all equal", std::vector<float>(100000, 7.0f)};
  for (std::size_t i = 0; i < equal.doses.size(); i += 1000) equal.doses[i] = 1e30f;
  all.push_back(equal);
  all.push_back({"fewer than the threads", {3.0f, -1.0f, 2.0f}});
  all.push_back({"one", {-0.0f}});
  return all;
}

TEST(ValuesAtRanks, TheValuesASortPutsAtTheRanksOnAnyThreadsAndColumns) {
  for (const Spread& spread : spreads()) {
    std::vector<float> sorted = spread.doses;
    std::sort(sorted.begin(), sorted.end(), before);
    const std::size_t n = sorted.size();
    std::vector<std::size_t> ranks{1};
    for (const int percent : {5, 10, 25, 50, 50, 75, 90, 95})
      ranks.push_back(nearestRank(percent, n));
    ranks.push_back(n);
    // One column, and columns of uneven lengths with empty ones among them.
    std::vector<std::vector<DoseColumn>> layouts = {
        {{spread.doses.data(), static_cast<int32_t>(n)}}};
    std::vector<DoseColumn> uneven;
    for (std::size_t start = 0, length = 1; start < n; start += length, length = length * 3 + 1) {
      uneven.push_back({nullptr, 0});
      uneven.push_back(
          {spread.doses.data() + start, static_cast<int32_t>(std::min(length, n - start))});
    }
    layouts.push_back(uneven);
    for (const auto& columns : layouts) {
      for (const int threads : {1, 2, 7, 16}) {
        const std::vector<float> found = valuesAtRanks(DoseSequence(columns), ranks, threads);
        ASSERT_EQ(found.size(), ranks.size());
        for (std::size_t i = 0; i < ranks.size(); ++i)
          EXPECT_EQ(bitsOf(found[i]), bitsOf(sorted[ranks[i] - 1]))
              << spread.name << ", " << columns.size() << " columns, " << threads
              << " threads, rank " << ranks[i];
      }
    }
  }
}

}  // namespace
