/*
 * Each requested dose becomes one float threshold, against which a column's particles or weights
 * are summed and then divided by the column's total. Columns are separate tasks, each writing only
 * its own element of a vector sized beforehand and reading the shared thresholds. The last row is
 * built after the tasks, in column order, so its rounding does not depend on the thread count.
 */
#include "dose/fractions_below.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/worker_threads.h"
#include "dose/dose_order.h"
#include "dose/dose_unit.h"

namespace {

// Performance-critical: the doses are counted a block at a time into a
// 32-bit count, a loop of a fixed length that the compiler turns into
// vector comparisons; the blocks' counts, whole numbers, add up exactly.
constexpr std::size_t countBlock = 1024;

int64_t countBelow(const float* doses, std::size_t n, float threshold) {
  int64_t count = 0;
  std::size_t p = 0;
  for (; p + countBlock <= n; p += countBlock) {
    int32_t inBlock = 0;
    for (std::size_t i = 0; i < countBlock; ++i) inBlock += doses[p + i] < threshold ? 1 : 0;
    count += inBlock;
  }
  // The tail shorter than a block: of 2500 doses, two blocks take 2048 and this loop the other
  // 452.
  for (; p < n; ++p) count += doses[p] < threshold ? 1 : 0;
  return count;
}

struct Shares {
  std::vector<double> below;  // particles or weight below each threshold
  double total = 0.0;
};

Shares sharesOf(const DoseColumn& column, const std::vector<float>& thresholds) {
  Shares shares;
  shares.below.assign(thresholds.size(), 0.0);
  const std::size_t n = dosesIn(column);
  if (column.weights == nullptr) {
    shares.total = static_cast<double>(n);
    for (std::size_t t = 0; t < thresholds.size(); ++t)
      shares.below[t] = static_cast<double>(countBelow(column.doses, n, thresholds[t]));
    return shares;
  }
  // One pass serves all thresholds, which need not be sorted, since each is tested separately.
  for (std::size_t p = 0; p < n; ++p) {
    const double weight = column.weights[p];
    shares.total += weight;
    for (std::size_t t = 0; t < thresholds.size(); ++t)
      if (column.doses[p] < thresholds[t]) shares.below[t] += weight;
  }
  return shares;
}

std::vector<double> fractionsOf(const Shares& shares) {
  std::vector<double> fractions;
  // A total not above 0, as in an empty column, gives NaN for every threshold instead of a
  // division.
  for (const double below : shares.below)
    fractions.push_back(shares.total > 0.0 ? below / shares.total
                                           : std::numeric_limits<double>::quiet_NaN());
  return fractions;
}

}  // namespace

// For 40 mJ/cm^2 and doses stored in J/m^2 this finds 400, so a stored 400 is not below 40. If no
// finite float reaches the dose, the threshold is +infinity and every finite dose counts as below.
float storedDoseFrom(double milliJoules, DoseUnit stored) {
  return firstFloatFrom(milliJoules, -std::numeric_limits<float>::max(), [stored](float dose) {
    return inUnit(dose, DoseUnit::MilliJoulePerSquareCentimetre, stored);
  });
}

std::vector<std::vector<double>> fractionsBelow(const std::vector<DoseColumn>& columns,
                                                const std::vector<double>& milliJoules, int threads,
                                                DoseUnit stored) {
  std::vector<float> thresholds;
  thresholds.reserve(milliJoules.size());
  for (const double dose : milliJoules) thresholds.push_back(storedDoseFrom(dose, stored));
  std::vector<Shares> shares(columns.size());
  int64_t doses = 0;
  // A negative count adds nothing to the workload.
  for (const DoseColumn& column : columns) doses += std::max(column.count, 0);
  runTasks(threadsForDoses(threads, doses), columns.size(),
           [&](std::size_t c, int) { shares[c] = sharesOf(columns[c], thresholds); });
  Shares all;
  all.below.assign(thresholds.size(), 0.0);
  std::vector<std::vector<double>> rows;
  for (const Shares& column : shares) {
    rows.push_back(fractionsOf(column));
    all.total += column.total;
    // Sums are pooled, not fractions: 1 of 10 and 30 of 90 give 31/100.
    for (std::size_t t = 0; t < thresholds.size(); ++t) all.below[t] += column.below[t];
  }
  rows.push_back(fractionsOf(all));
  return rows;
}
