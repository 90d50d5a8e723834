// The replicates are worked out in groups of bootstrapSums::group on each
// thread, realization by realization: a group draws its particles and sums
// them side by side, one independent sum a replicate (bootstrap_sums.h),
// eight at once where the processor has 256-bit vectors. Each replicate's
// mean RED is formed in realization order, as the report's mean is,
// whatever thread its group ran on.
//
// Performance-critical (bench/run, --bootstrap): B times every particle. The
// surviving fractions are kept as floats, so that a realization of 50,000
// draws from a table that fits the processor's second-level cache; a float
// added to a float sum gives the sum the report forms from the fraction's
// double (a float sum of two floats computed in double and rounded once is
// the correctly rounded float sum), but for the fraction's own rounding.
#include "dose/bootstrap.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "base/cpu_features.h"
#include "base/worker_threads.h"
#include "dose/bootstrap_sums.h"
#include "dose/counter_random.h"
#include "dose/dose_response.h"
#include "dose/realization_result.h"
#include "dose/statistics.h"

static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not carry excess precision");

namespace {

using bootstrapSums::group;

// A drawn realization's RED from its mean surviving fraction; a mean of 0
// (nothing survived the draw) is an infinite RED rather than a stop.
float drawnRed(double mean, int32_t count, ModelCode modelCode, float a, float b) {
  if (mean == 0.0) return std::numeric_limits<float>::infinity();
  if (std::isnan(mean)) return std::numeric_limits<float>::quiet_NaN();
  return resultOfMean(1, count, mean, modelCode, a, b).red;
}

struct Fractions {
  std::vector<float> values;        // every particle's surviving fraction, column by column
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
             float* const out = fractions.values.data() + fractions.starts[c];
             for (std::size_t p = 0; p < dosesIn(columns[c]); ++p)
               out[p] = static_cast<float>(
                   powerOfTen(survivalExponent(modelCode, a, b, columns[c].doses[p], stored)));
           });
  return fractions;
}

bootstrapSums::Keys keysOf(uint64_t seed, std::size_t realization, std::size_t firstReplicate) {
  bootstrapSums::Keys keys{};
  for (std::size_t j = 0; j < group; ++j) {
    const uint64_t key = counterRandom::streamKey(seed, realization, firstReplicate + j);
    keys.low[j] = static_cast<uint32_t>(key);
    keys.high[j] = static_cast<uint32_t>(key >> 32);
  }
  return keys;
}

// The REDs of `replicates` (up to group) replicates of one column.
void drawColumn(const DoseColumn& column, const float* fractions, const bootstrapSums::Keys& keys,
                std::size_t replicates, ModelCode modelCode, float a, float b, float* reds) {
  const auto n = static_cast<uint32_t>(dosesIn(column));
  const bootstrapSums::Sums sums =
      bootstrapSums::summingFor(n, vectorLevel())(keys, {n, fractions, column.weights});
  for (std::size_t j = 0; j < replicates; ++j) {
    // Weighted: stored as a single before its logarithm, as the
    // realization's mean is.
    const double mean =
        column.weights == nullptr
            ? static_cast<double>(sums.fractions[j]) / static_cast<double>(n)
            : static_cast<double>(static_cast<float>(sums.weighted[j] / sums.weights[j]));
    reds[j] = drawnRed(mean, static_cast<int32_t>(n), modelCode, a, b);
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
  // One task a group and a realization, so that the last tasks keep every
  // thread busy; the REDs wait in reds[replicate * count + realization]
  // for each replicate's mean, formed in realization order.
  const std::size_t groups = (total + group - 1) / group;
  std::vector<float> reds(groups * group * count);
  runTasks(threads, groups * count, [&](std::size_t task, int) {
    const std::size_t first = task / count * group;
    const std::size_t c = task % count;
    std::array<float, group> drawn{};
    drawColumn(columns[c], fractions.values.data() + fractions.starts[c],
               keysOf(seed, c + 1, first), std::min(group, total - first), modelCode, a, b,
               drawn.data());
    for (std::size_t j = 0; j < group; ++j) reds[(first + j) * count + c] = drawn[j];
  });
  std::vector<float> means(total);
  for (std::size_t replicate = 0; replicate < total; ++replicate) {
    RunningMeanRed running(static_cast<int32_t>(count));
    for (std::size_t c = 0; c < count; ++c) running.add(reds[replicate * count + c]);
    means[replicate] = running.mean();
  }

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
