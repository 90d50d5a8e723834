// The replicates are worked out in groups of a few on each thread, realization
// by realization: a group's draws of one realization are independent sums,
// so they run side by side instead of waiting on each other's rounding.
// Each replicate's mean RED is formed in realization order, as the report's
// mean is, whatever thread its group ran on.
#include "dose/bootstrap.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "base/worker_threads.h"
#include "dose/counter_random.h"
#include "dose/dose_response.h"
#include "dose/realization_result.h"
#include "dose/statistics.h"

static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must not carry excess precision");

namespace {

constexpr std::size_t groupSize = 8;

// A drawn realization's RED from its mean surviving fraction; a mean of 0
// (nothing survived the draw) is an infinite RED rather than a stop.
float drawnRed(double mean, int32_t count, ModelCode modelCode, float a, float b) {
  if (mean == 0.0) return std::numeric_limits<float>::infinity();
  if (std::isnan(mean)) return std::numeric_limits<float>::quiet_NaN();
  return resultOfMean(1, count, mean, modelCode, a, b).red;
}

struct Fractions {
  std::vector<double> values;       // every particle's surviving fraction, column by column
  std::vector<std::size_t> starts;  // of each column
};

Fractions fractionsOf(const DoseColumn* columns, std::size_t count, ModelCode modelCode, float a,
                      float b, DoseUnit stored, int threads) {
  Fractions fractions;
  fractions.starts.push_back(0);
  for (std::size_t c = 0; c < count; ++c)
    fractions.starts.push_back(fractions.starts.back() + dosesIn(columns[c]));
  fractions.values.resize(fractions.starts.back());
  runTasks(threadsForDoses(threads, static_cast<int64_t>(fractions.values.size())), count,
           [&](std::size_t c, int) {
             double* const out = fractions.values.data() + fractions.starts[c];
             for (std::size_t p = 0; p < dosesIn(columns[c]); ++p)
               out[p] = powerOfTen(survivalExponent(modelCode, a, b, columns[c].doses[p], stored));
           });
  return fractions;
}

// Replicate `first` + j of column c for j < group, each a sum over as many
// draws as the column has particles: the unweighted one rounded to a float
// after every addition, as the realization's own sum is.
void drawGroup(const DoseColumn& column, const double* fractions, uint64_t key, uint64_t first,
               std::size_t group, ModelCode modelCode, float a, float b, float* reds) {
  const auto n = static_cast<uint64_t>(dosesIn(column));
  if (column.weights == nullptr) {
    std::array<float, groupSize> sums{};
    for (uint64_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < group; ++j) {
        const uint64_t drawn =
            counterRandom::below(counterRandom::number(key, (first + j) * n + i), n);
        sums[j] = static_cast<float>(static_cast<double>(sums[j]) + fractions[drawn]);
      }
    for (std::size_t j = 0; j < group; ++j)
      reds[j] = drawnRed(static_cast<double>(sums[j]) / static_cast<double>(n),
                         static_cast<int32_t>(n), modelCode, a, b);
    return;
  }
  std::array<double, groupSize> weighted{};
  std::array<double, groupSize> weights{};
  for (uint64_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < group; ++j) {
      const uint64_t drawn =
          counterRandom::below(counterRandom::number(key, (first + j) * n + i), n);
      const double weight = column.weights[drawn];
      weighted[j] += weight * fractions[drawn];
      weights[j] += weight;
    }
  for (std::size_t j = 0; j < group; ++j) {
    // Stored as a single before its logarithm, as the realization's mean is.
    const float mean = static_cast<float>(weighted[j] / weights[j]);
    reds[j] = drawnRed(static_cast<double>(mean), static_cast<int32_t>(n), modelCode, a, b);
  }
}

// NaN ranks above every number, so that a replicate without a figure can
// only widen the interval.
bool rankedBefore(float x, float y) { return !std::isnan(x) && (std::isnan(y) || x < y); }

}  // namespace

BootstrapInterval bootstrapMeanRed(const DoseColumn* columns, std::size_t count,
                                   ModelCode modelCode, float a, float b, int32_t replicates,
                                   uint64_t seed, int threads, DoseUnit stored) {
  const Fractions fractions = fractionsOf(columns, count, modelCode, a, b, stored, threads);
  const auto total = static_cast<std::size_t>(replicates);
  std::vector<float> means(total);
  const std::size_t groups = (total + groupSize - 1) / groupSize;
  runTasks(threads, groups, [&](std::size_t g, int) {
    const std::size_t first = g * groupSize;
    const std::size_t group = std::min(groupSize, total - first);
    std::array<RunningMeanRed, groupSize> running;
    running.fill(RunningMeanRed(static_cast<int32_t>(count)));
    std::array<float, groupSize> reds{};
    for (std::size_t c = 0; c < count; ++c) {
      const uint64_t key = counterRandom::streamKey(seed, c + 1);
      drawGroup(columns[c], fractions.values.data() + fractions.starts[c], key, first, group,
                modelCode, a, b, reds.data());
      for (std::size_t j = 0; j < group; ++j) running[j].add(reds[j]);
    }
    for (std::size_t j = 0; j < group; ++j) means[first + j] = running[j].mean();
  });

  BootstrapInterval interval;
  interval.replicates = replicates;
  interval.seed = seed;
  double sum = 0.0;
  for (const float mean : means) sum += mean;
  const double average = sum / static_cast<double>(total);
  double squares = 0.0;
  for (const float mean : means) squares += (mean - average) * (mean - average);
  interval.standardError =
      total > 1 ? static_cast<float>(std::sqrt(squares / static_cast<double>(total - 1)))
                : std::numeric_limits<float>::quiet_NaN();
  std::sort(means.begin(), means.end(), rankedBefore);
  // Nearest ranks max(1, ceil(2.5 B / 100)) and ceil(97.5 B / 100).
  const std::size_t low = std::max<std::size_t>(1, (total * 25 + 999) / 1000);
  const std::size_t high = std::max<std::size_t>(1, (total * 975 + 999) / 1000);
  interval.low = means[low - 1];
  interval.high = means[high - 1];
  return interval;
}
