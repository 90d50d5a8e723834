// Order statistics by selection: the ranks a row needs are found by
// partitioning around the middle one and recursing into the two sides with
// the ranks that fall there, so nine ranks cost about log2(9) passes over the
// column instead of a sort.
#include "dose/dose_distribution.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "base/worker_threads.h"
#include "dose/dose_order.h"
#include "dose/rank_buckets.h"
#include "dose/ranks_on_threads.h"

namespace {

using RankIterator = const std::size_t*;

// Every rank in [first, last) lies in values[low, high) (0-based places).
void selectBetween(float* values, std::size_t low, std::size_t high, RankIterator first,
                   RankIterator last) {
  while (first != last) {
    const RankIterator middle = first + (last - first) / 2;
    const std::size_t place = *middle - 1;
    std::nth_element(values + low, values + place, values + high, before);
    // Ranks equal to the middle one are in place now.
    const RankIterator leftEnd = std::lower_bound(first, middle, *middle);
    const RankIterator rightBegin = std::upper_bound(middle, last, *middle);
    selectBetween(values, low, place, first, leftEnd);
    low = place + 1;
    first = rightBegin;
  }
}

constexpr int percents[] = {5, 10, 25, 50, 75, 90, 95};

// A row's ranks: the smallest, the percentiles', the largest.
constexpr std::size_t rowRankCount = std::size(percents) + 2;
using RowRanks = std::array<std::size_t, rowRankCount>;
using RowValues = std::array<float, rowRankCount>;

// The ranks of a row of n >= 1 doses.
RowRanks rowRanks(std::size_t n) {
  RowRanks ranks{};
  ranks.front() = 1;
  for (std::size_t i = 0; i < std::size(percents); ++i) ranks[i + 1] = nearestRank(percents[i], n);
  ranks.back() = n;
  return ranks;
}

// The row's order statistics from the doses at rowRanks.
void fillOrderStatistics(const RowValues& atRanks, DoseDistribution& row) {
  float* const at[] = {&row.p05, &row.p10, &row.p25, &row.p50, &row.p75, &row.p90, &row.p95};
  for (std::size_t i = 0; i < std::size(percents); ++i) *at[i] = atRanks[i + 1];
  row.min = atRanks.front();
  row.max = atRanks.back();
}

// Selects the row's ranks in doses[0..n), n >= 1, and fills its order
// statistics.
void fillOrderStatistics(float* doses, std::size_t n, DoseDistribution& row) {
  const RowRanks ranks = rowRanks(n);
  selectRanks(doses, n, ranks.data(), ranks.data() + ranks.size());
  RowValues atRanks{};
  for (std::size_t i = 0; i < ranks.size(); ++i) atRanks[i] = doses[ranks[i] - 1];
  fillOrderStatistics(atRanks, row);
}

}  // namespace

std::size_t nearestRank(int percent, std::size_t n) {
  assert(percent >= 0 && percent <= 100 && n >= 1);
  // percent * n stays far inside 64 bits for any column the tables can hold.
  const uint64_t product = static_cast<uint64_t>(percent) * static_cast<uint64_t>(n);
  const auto rank = static_cast<std::size_t>((product + 99) / 100);
  return std::max<std::size_t>(rank, 1);
}

void selectRanks(float* values, std::size_t n, const std::vector<std::size_t>& ranks) {
  selectRanks(values, n, ranks.data(), ranks.data() + ranks.size());
}

void selectRanks(float* values, std::size_t n, const std::size_t* firstRank,
                 const std::size_t* lastRank) {
  assert(std::is_sorted(firstRank, lastRank));
  assert(firstRank == lastRank || (*firstRank >= 1 && lastRank[-1] <= n));
  assert(std::all_of(values, values + n, [](float v) { return std::isfinite(v); }));
  selectBetween(values, 0, n, firstRank, lastRank);
}

double meanDose(const float* doses, std::size_t n, DoseUnit unit, DoseUnit stored) {
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += inUnit(doses[i], unit, stored);
  return sum / static_cast<double>(n);
}

DoseDistribution describeDoses(float* doses, std::size_t n, DoseUnit unit, DoseUnit stored) {
  DoseDistribution row;
  row.particles = static_cast<int64_t>(n);
  row.mean = meanDose(doses, n, unit, stored);
  if (n > 0) fillOrderStatistics(doses, n, row);
  return row;
}

namespace {

// The columns' rows, each with its own mean and selection, then the last
// row's order statistics, then `then`, on up to `threads` threads. Raises
// std::bad_alloc (the memory of a selection's ranks) and what `then` raises.
void describeApartFromTheMean(const std::vector<DoseColumn>& columns, DoseUnit unit,
                              DoseUnit stored, int threads, const WhileTheMeanRuns& then,
                              std::vector<DoseDistribution>& rows) {
  const DoseSequence all(columns);
  std::size_t longest = 0;
  for (const DoseColumn& column : columns) longest = std::max(longest, dosesIn(column));
  // Each thread's scratch holds the buckets' counts (256 KiB) and at most a
  // copy of the longest column (where its doses are nearly equal), and never
  // more copies than the run has doses: a run of one long realization among
  // short ones selects on one thread, in as much as the whole run.
  const int columnThreads = static_cast<int>(std::clamp<std::size_t>(
      longest > 0 ? all.size() / longest : 1, 1, static_cast<std::size_t>(std::max(threads, 1))));
  std::vector<ColumnRankScratch> scratch(static_cast<std::size_t>(columnThreads));
  std::exception_ptr failure;
  std::mutex failureLock;
  runTasks(columnThreads, columns.size(), [&](std::size_t task, int worker) {
    const DoseColumn& column = columns[task];
    DoseDistribution& row = rows[task];
    const std::size_t n = dosesIn(column);
    row.particles = static_cast<int64_t>(n);
    row.mean = meanDose(column.doses, n, unit, stored);
    try {
      if (n > 0) {
        const RowRanks ranks = rowRanks(n);
        RowValues atRanks{};
        columnValuesAtRanks(column.doses, n, ranks.data(), ranks.size(),
                            scratch[static_cast<std::size_t>(worker)], atRanks.data());
        fillOrderStatistics(atRanks, row);
      }
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
  scratch.clear();
  if (all.size() == 0) return;
  const RowRanks ranks = rowRanks(all.size());
  const std::vector<float> found =
      valuesAtRanks(all, std::vector<std::size_t>(ranks.begin(), ranks.end()), threads);
  RowValues atRanks{};
  std::copy(found.begin(), found.end(), atRanks.begin());
  fillOrderStatistics(atRanks, rows.back());
  if (then) then(rows.back(), threads);
}

}  // namespace

std::vector<DoseDistribution> describeRun(const std::vector<DoseColumn>& columns, DoseUnit unit,
                                          int threads, const WhileTheMeanRuns& then,
                                          DoseUnit stored) {
  std::vector<DoseDistribution> rows(columns.size() + 1);
  const DoseSequence all(columns);
  // Lane 0 is the whole run's mean, which runs on across the columns in file
  // order (it is not the sum of their sums), so no thread can share it; lane
  // 1 is everything else, on the other threads. The mean is kept apart
  // until both have ended: lane 1 reads the last row meanwhile.
  double sum = 0.0;
  std::exception_ptr failure;
  const int others = std::max(threads - 1, 1);
  runTasks(threads > 1 ? 2 : 1, 2, [&](std::size_t lane, int) {
    if (lane == 0) {
      all.forEach(0, all.size(), [&](float dose) { sum += inUnit(dose, unit, stored); });
      return;
    }
    try {
      describeApartFromTheMean(columns, unit, stored, others, then, rows);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
  rows.back().particles = static_cast<int64_t>(all.size());
  rows.back().mean = sum / static_cast<double>(all.size());
  return rows;
}

namespace {

// Before, in the doses' order with equal doses in file order (the offsets
// ascend with it): the order a stable sort gives, so that the cumulative
// weight is the same whatever sorted them.
struct ByDose {
  const float* doses;
  bool operator()(uint32_t a, uint32_t b) const {
    const int32_t first = orderKey(doses[a]);
    const int32_t second = orderKey(doses[b]);
    return first < second || (first == second && a < b);
  }
};

// The weighted order statistics of n >= 1 particles that `visit` hands out
// by their offsets in the doses' order: visit(each) calls each(offset) for
// them in turn until each returns false. The total weight is summed in that
// order, and each percentile is the first particle from which the
// cumulative weight reaches its share (the last where rounding keeps it
// short).
template <typename Visit>
void fillWeightedStatistics(Visit&& visit, const float* doses, const float* weights,
                            DoseDistribution& row) {
  double total = 0.0;
  uint32_t first = 0;
  uint32_t last = 0;
  bool any = false;
  visit([&](uint32_t offset) {
    if (!any) first = offset;
    any = true;
    last = offset;
    total += weights[offset];
    return true;
  });
  float* const at[] = {&row.p05, &row.p10, &row.p25, &row.p50, &row.p75, &row.p90, &row.p95};
  std::size_t k = 0;
  double cumulative = 0.0;
  visit([&](uint32_t offset) {
    cumulative += weights[offset];
    for (; k < std::size(percents) && cumulative >= total * percents[k] / 100.0; ++k)
      *at[k] = doses[offset];
    return k < std::size(percents);
  });
  for (; k < std::size(percents); ++k) *at[k] = doses[last];
  row.min = doses[first];
  row.max = doses[last];
}

// Visits the particles of one sorted stretch of offsets in order.
struct StretchInOrder {
  const uint32_t* begin;
  const uint32_t* end;
  template <typename Each>
  void operator()(Each&& each) const {
    for (const uint32_t* at = begin; at != end && each(*at); ++at) {
    }
  }
};

// The whole run's particles in the doses' order (ByDose), by counting: the
// offsets placed by the top 16 bits of their dose's order key, in file
// order within each bucket, then each bucket sorted on its own, a sort the
// size of the cache at most instead of one over the whole run. Beside
// `order`, one count a bucket.
void orderByBuckets(const std::vector<DoseColumn>& columns, const std::vector<uint32_t>& starts,
                    const float* doses, uint32_t* order) {
  constexpr int keyBits = 32;
  constexpr int bucketBits = 16;
  std::vector<std::size_t> next((std::size_t{1} << bucketBits) + 1, 0);
  const auto bucketOf = [](float dose) {
    return static_cast<std::size_t>(unsignedOrderKey(dose) >> (keyBits - bucketBits));
  };
  for (const DoseColumn& column : columns)
    for (std::size_t i = 0; i < dosesIn(column); ++i) ++next[bucketOf(column.doses[i]) + 1];
  for (std::size_t b = 1; b < next.size(); ++b) next[b] += next[b - 1];
  for (std::size_t r = 0; r < columns.size(); ++r)
    for (std::size_t i = 0; i < dosesIn(columns[r]); ++i)
      order[next[bucketOf(columns[r].doses[i])]++] = starts[r] + static_cast<uint32_t>(i);
  // next[b] is now where bucket b ends, and so where b + 1 begins.
  for (std::size_t b = 0, begin = 0; b + 1 < next.size(); begin = next[b], ++b)
    if (next[b] - begin > 1) std::sort(order + begin, order + next[b], ByDose{doses});
}

// Where each column starts in the blocks of its doses and of its weights,
// which begin at the first column's: one offset for both.
std::vector<uint32_t> columnOffsets(const std::vector<DoseColumn>& columns) {
  std::vector<uint32_t> offsets;
  const float* const doses = columns.front().doses;
  const float* const weights = columns.front().weights;
  uint64_t end = 0;
  for (const DoseColumn& column : columns) {
    const std::ptrdiff_t dose = column.doses - doses;
    if (dose < 0 || column.weights - weights != dose || static_cast<uint64_t>(dose) < end ||
        static_cast<uint64_t>(dose) + dosesIn(column) > UINT32_MAX)
      throw std::logic_error("weighted columns that are not one block in file order");
    offsets.push_back(static_cast<uint32_t>(dose));
    end = static_cast<uint64_t>(dose) + dosesIn(column);
  }
  return offsets;
}

}  // namespace

std::vector<DoseDistribution> describeWeightedRun(const std::vector<DoseColumn>& columns,
                                                  DoseUnit unit, DoseUnit stored) {
  std::vector<DoseDistribution> rows(columns.size() + 1);
  std::size_t total = 0;
  for (const DoseColumn& column : columns) total += dosesIn(column);
  DoseDistribution& all = rows.back();
  all.particles = static_cast<int64_t>(total);
  if (columns.empty()) {
    all.mean = std::numeric_limits<double>::quiet_NaN();  // no weight at all, as 0 / 0
    return rows;
  }
  const std::vector<uint32_t> starts = columnOffsets(columns);
  const float* const doses = columns.front().doses;
  const float* const weights = columns.front().weights;
  // Performance: one offset a particle is all the memory this takes beside
  // the columns (the memory table of docs/threads.md); each realization's
  // order is sorted in it, then the whole run's by buckets.
  std::vector<uint32_t> order(total);
  double allWeighted = 0.0;
  double allWeight = 0.0;
  std::size_t placed = 0;
  for (std::size_t r = 0; r < columns.size(); ++r) {
    const std::size_t n = dosesIn(columns[r]);
    double weighted = 0.0;
    double weight = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const float dose = columns[r].doses[i];
      const float w = columns[r].weights[i];
      const double product = static_cast<double>(w) * inUnit(dose, unit, stored);
      weighted += product;
      weight += w;
      allWeighted += product;
      allWeight += w;
      order[placed + i] = starts[r] + static_cast<uint32_t>(i);
    }
    rows[r].particles = static_cast<int64_t>(n);
    rows[r].mean = weighted / weight;
    uint32_t* const stretch = order.data() + placed;
    std::sort(stretch, stretch + n, ByDose{doses});
    if (n > 0)
      fillWeightedStatistics(StretchInOrder{stretch, stretch + n}, doses, weights, rows[r]);
    placed += n;
  }
  all.mean = allWeighted / allWeight;
  if (total == 0) return rows;
  orderByBuckets(columns, starts, doses, order.data());
  fillWeightedStatistics(StretchInOrder{order.data(), order.data() + total}, doses, weights, all);
  return rows;
}
