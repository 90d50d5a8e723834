// The distribution behind a RED: the order statistics and the mean of the
// particle doses of one realization, or of a whole run's particles together.
// Percentiles are nearest-rank: the k-th smallest dose, k = max(1,
// ceil(percent * n / 100)). They are found by selection, never by a sort, so
// that millions of particles cost a few passes over a float copy; -0 counts
// as smaller than +0, so that a rank is one value whichever way the
// selection went. Nothing here fails but the copies' memory (std::bad_alloc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "dose/dose_columns.h"
#include "dose/dose_unit.h"

struct DoseDistribution {
  int64_t particles = 0;
  // The selected stored doses (in the file's unit), exact; meaningful when
  // particles > 0.
  // p25 and p75 are the quartiles, which the histogram's bin rule needs.
  float min = 0.0f;
  float p05 = 0.0f;
  float p10 = 0.0f;
  float p25 = 0.0f;
  float p50 = 0.0f;
  float p75 = 0.0f;
  float p90 = 0.0f;
  float p95 = 0.0f;
  float max = 0.0f;
  // In the unit asked for: the sum of the converted doses in file order, in
  // double precision, over the particles. NaN without particles.
  double mean = 0.0;
};

// A RED over the mean dose of the particles behind it (in the RED's unit),
// in double precision; NaN without particles.
inline double redToMeanDose(float red, const DoseDistribution& row) {
  return row.particles > 0 ? static_cast<double>(red) / row.mean
                           : std::numeric_limits<double>::quiet_NaN();
}

// k = max(1, ceil(percent * n / 100)) for 0 <= percent <= 100 and n >= 1.
std::size_t nearestRank(int percent, std::size_t n);

// Reorders values[0..n) so that for every 1-based rank in `ranks` (ascending,
// each in 1..n, repeats allowed) values[rank - 1] holds the value a sort would
// put there. The values must be finite, as every stored dose is (the
// particle file reader refuses any other).
void selectRanks(float* values, std::size_t n, const std::vector<std::size_t>& ranks);
// The same for the ranks firstRank..lastRank - 1.
void selectRanks(float* values, std::size_t n, const std::size_t* firstRank,
                 const std::size_t* lastRank);

// The mean of doses[0..n) in `unit`, summed in their order; the doses are
// in `stored` (the particle file's unit) wherever they are given below.
double meanDose(const float* doses, std::size_t n, DoseUnit unit,
                DoseUnit stored = DoseUnit::JoulePerSquareMetre);

// The distribution of doses[0..n), stored doses in file order; reorders them.
DoseDistribution describeDoses(float* doses, std::size_t n, DoseUnit unit,
                               DoseUnit stored = DoseUnit::JoulePerSquareMetre);

// What is done with the whole run's order statistics (`order`: its count
// and mean not yet set) while its mean is still being summed, on up to
// `threads` threads.
using WhileTheMeanRuns = std::function<void(const DoseDistribution& order, int threads)>;

// The distribution of every column, then one for all their particles
// together (whose mean sums the columns in order, as one sequence): one more
// entry than columns, the same whatever the threads. The columns are only
// read: each column's ranks are found by buckets on the thread that takes it
// (rank_buckets.h, in memory kept by each thread, at most a copy of the
// longest column), and the last row's on every thread (ranks_on_threads.h).
// That one sum is no work threads can share: on more than one thread it runs
// on a thread of its own beside everything else, `then` included (called
// once the last row's ranks are known, where there are any).
std::vector<DoseDistribution> describeRun(const std::vector<DoseColumn>& columns, DoseUnit unit,
                                          int threads = 1, const WhileTheMeanRuns& then = {},
                                          DoseUnit stored = DoseUnit::JoulePerSquareMetre);

// The same for weighted columns (every column's weights given), on one
// thread: each percentile p is the smallest dose whose cumulative weight, the
// doses in ascending order and equal ones in file order, reaches p% of the
// total weight (the smallest dose when the total is 0); the mean is
// sum(w * d) / sum(w) in double precision, in file order; min and max are
// the doses' own. The columns must lie in one block of doses and one of
// weights, at the same offsets, in file order, as a DoseTable or a packed
// sample holds them: their order by dose is found through 4-byte offsets
// into the blocks, not through a copy of the doses and weights. Raises
// std::bad_alloc for those offsets, std::logic_error for columns that do
// not lie so.
std::vector<DoseDistribution> describeWeightedRun(const std::vector<DoseColumn>& columns,
                                                  DoseUnit unit,
                                                  DoseUnit stored = DoseUnit::JoulePerSquareMetre);
