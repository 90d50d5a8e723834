// Columns of doses on which order statistics go wrong when a rule is off by
// one bucket, one zero or one rank: both zeros, repeats, values a few ulps
// apart in one bucket, every exponent, and the shortest columns. Shared by
// the tests of every way the ranks are found, each checked against a sort.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dose/dose_distribution.h"
#include "dose/dose_order.h"

inline uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct Spread {
  std::string name;
  std::vector<float> doses;
};

inline std::vector<Spread> trickySpreads() {
  using limits = std::numeric_limits<float>;
  std::mt19937 random(5);
  std::vector<Spread> all;
  all.push_back({"one", {-0.0f}});
  all.push_back({"two", {9.0f, -3.0f}});
  all.push_back({"fewer than the threads", {3.0f, -1.0f, 2.0f}});
  all.push_back({"nine", {5.0f, 1.0f, 8.0f, 2.0f, 9.0f, 3.0f, 7.0f, 4.0f, 6.0f}});
  all.push_back({"ten", {0.5f, 0.25f, 64.0f, 2.0f, 1.0f, 32.0f, 8.0f, 4.0f, 16.0f, 0.125f}});
  all.push_back({"all equal", std::vector<float>(5000, 12.5f)});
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
  // Both zeros where the middle ranks fall, among values spread widely
  // enough for only the ranks' buckets to be gathered.
  Spread zeros{"both zeros at the middle ranks", {}};
  std::uniform_real_distribution<float> spread(-100.0f, 100.0f);
  for (int i = 0; i < 20000; ++i) zeros.doses.push_back(spread(random));
  for (int i = 0; i < 300; ++i) zeros.doses.push_back(i % 3 == 0 ? 0.0f : -0.0f);
  std::shuffle(zeros.doses.begin(), zeros.doses.end(), random);
  all.push_back(zeros);
  // Nearly all in one bucket: the selection runs in a copy of them all.
  Spread equal{"nearly all equal", std::vector<float>(100000, 7.0f)};
  for (std::size_t i = 0; i < equal.doses.size(); i += 1000) equal.doses[i] = 1e30f;
  all.push_back(equal);
  // Distinct values a few ulps apart, all in one bucket, and then with one
  // far outlier on either side.
  Spread close{"nearly equal in one bucket", {}};
  for (int i = 0; i < 4000; ++i)
    close.doses.push_back(std::nextafter(100.0f, 0.0f) + static_cast<float>(i % 37) * 0x1p-17f);
  std::shuffle(close.doses.begin(), close.doses.end(), random);
  all.push_back(close);
  close.name = "nearly equal with outliers";
  close.doses.push_back(1e-30f);
  close.doses.push_back(1e30f);
  all.push_back(close);
  Spread exponents{"every exponent and sign", {}};
  std::uniform_int_distribution<uint32_t> bits(0, 0xffffffffu);
  while (exponents.doses.size() < 30000) {
    const uint32_t b = bits(random);
    float value;
    std::memcpy(&value, &b, sizeof value);
    if (std::isfinite(value)) exponents.doses.push_back(value);
  }
  for (const float end :
       {limits::max(), -limits::max(), limits::denorm_min(), -limits::denorm_min()})
    exponents.doses.push_back(end);
  all.push_back(exponents);
  return all;
}

// A row's ranks of n >= 1 doses, a repeated one among them.
inline std::vector<std::size_t> rowRanksOf(std::size_t n) {
  std::vector<std::size_t> ranks{1};
  for (const int percent : {5, 10, 25, 50, 50, 75, 90, 95})
    ranks.push_back(nearestRank(percent, n));
  ranks.push_back(n);
  return ranks;
}

// The doses a sort in the total order puts at the ranks.
inline std::vector<float> sortedAtRanks(std::vector<float> doses,
                                        const std::vector<std::size_t>& ranks) {
  std::sort(doses.begin(), doses.end(), before);
  std::vector<float> found;
  for (const std::size_t rank : ranks) found.push_back(doses[rank - 1]);
  return found;
}
