#include "dose/dose_histogram.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/worker_threads.h"
#include "dose/dose_order.h"

namespace {

// The grid of a file, on coordinates low..high with quartiles q1, q3.
// A single value gets bins of `flatWidth` around it, itself in the sixth.
BinGrid fileGrid(double low, double high, double q1, double q3, int64_t n, double flatWidth) {
  BinGrid grid;
  if (!(high > low)) {
    grid.width = flatWidth;
    grid.origin = low - 5.0 * flatWidth;
    return grid;
  }
  const int32_t bins = freedmanDiaconisBins(high - low, q3 - q1, n);
  grid.origin = low;
  grid.width = (high - low) / bins;
  // The highest value belongs in the last bin, not on the edge after it.
  while (binEdge(grid, bins) <= high)
    grid.width = std::nextafter(grid.width, std::numeric_limits<double>::infinity());
  return grid;
}

// The smallest finite float from `lowest` on, in the total order, whose
// coordinate is at least `edge`; +infinity where none is. `coordinate` must not decrease
// from one float to the next, as a conversion to double does and log10 of
// a positive float does too: neighbouring floats differ by 2^-24 of their
// value at least, so their logarithms lie many doubles apart and no
// rounding of log10 can turn them round.
template <typename Coordinate>
float firstFloatFrom(double edge, float lowest, Coordinate coordinate) {
  const auto floatOf = [](uint32_t key) {
    // The inverse of unsignedOrderKey.
    const uint32_t signFlipped = key ^ 0x80000000u;
    const uint32_t bits =
        (signFlipped & 0x80000000u) != 0 ? signFlipped ^ 0x7fffffffu : signFlipped;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  };
  uint32_t low = unsignedOrderKey(lowest);
  uint32_t high = unsignedOrderKey(std::numeric_limits<float>::max()) + 1;  // none yet
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (coordinate(floatOf(middle)) >= edge)
      high = middle;
    else
      low = middle + 1;
  }
  return low > unsignedOrderKey(std::numeric_limits<float>::max())
             ? std::numeric_limits<float>::infinity()
             : floatOf(low);
}

// Which of a file's bins each dose falls in, without the coordinate of any
// dose: the first float of each bin but the lowest, by the edges as binIndex
// has them, found once, and a branchless search among them per dose.
// Performance-critical: it runs once per dose per grid.
class FileBins {
 public:
  template <typename Coordinate>
  FileBins(const BinGrid& grid, int64_t first, int64_t top, float lowest, Coordinate coordinate) {
    std::size_t size = 1;
    while (size < static_cast<std::size_t>(top) + 1) size *= 2;
    starts_.assign(size, std::numeric_limits<float>::infinity());
    for (int64_t k = 1; k <= top; ++k)
      starts_[static_cast<std::size_t>(k - 1)] =
          firstFloatFrom(binEdge(grid, first + k), lowest, coordinate);
  }

  // The bin, 0 to top, of a finite dose: how many bins start at or below it.
  std::size_t of(float dose) const {
    std::size_t bin = 0;
    for (std::size_t half = starts_.size() / 2; half > 0; half /= 2)
      bin += starts_[bin + half - 1] <= dose ? half : 0;
    return bin;
  }

 private:
  std::vector<float> starts_;  // padded with +infinity to a power of two
};

// Adds a file whose coordinates run from low to high, each dose's coordinate
// given by `coordinate`, every dose at least `lowest`, on a grid of its own.
// Each thread counts a stretch of the doses on bins of its own, and the
// counts are added: integers, so exactly.
template <typename Coordinate>
void addToGrid(GridHistogram& histogram, const DoseSequence& doses, double low, double high,
               double q1, double q3, double flatWidth, float lowest, int threads,
               Coordinate coordinate) {
  const std::size_t n = doses.size();
  FileCounts file;
  file.grid = fileGrid(low, high, q1, q3, static_cast<int64_t>(n), flatWidth);
  file.first = binIndex(file.grid, low);
  const int64_t last = binIndex(file.grid, high);
  const auto bins = static_cast<std::size_t>(last - file.first + 1);
  const FileBins fileBins(file.grid, file.first, last - file.first, lowest, coordinate);
  const auto stretches = static_cast<std::size_t>(std::max(threads, 1));
  std::vector<int64_t> counts(stretches * bins, 0);
  runTasks(threads, stretches, [&](std::size_t stretch, int) {
    int64_t* const own = counts.data() + stretch * bins;
    doses.forEach(doses.stretchBegin(stretch, stretches),
                  doses.stretchBegin(stretch + 1, stretches),
                  [&](float dose) { ++own[fileBins.of(dose)]; });
  });
  file.counts.assign(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(bins));
  for (std::size_t stretch = 1; stretch < stretches; ++stretch)
    for (std::size_t bin = 0; bin < bins; ++bin) file.counts[bin] += counts[stretch * bins + bin];
  histogram.files.push_back(std::move(file));
}

// The same for weighted doses, on one thread: each bin's weight is summed
// in file order, as one double, so that it does not hang on the threads.
template <typename Coordinate>
void addWeightedToGrid(GridHistogram& histogram, const float* doses, const float* weights,
                       std::size_t n, double low, double high, double q1, double q3,
                       double flatWidth, Coordinate coordinate) {
  FileCounts file;
  file.grid = fileGrid(low, high, q1, q3, static_cast<int64_t>(n), flatWidth);
  file.first = binIndex(file.grid, low);
  const int64_t last = binIndex(file.grid, high);
  file.counts.assign(static_cast<std::size_t>(last - file.first + 1), 0);
  file.weights.assign(file.counts.size(), 0.0);
  const auto top = static_cast<int64_t>(file.counts.size()) - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const int64_t k = binIndex(file.grid, coordinate(doses[i])) - file.first;
    // Only a coordinate function that is not monotonic in its last bit could
    // step outside; keep such a dose in the nearest bin.
    const auto bin = static_cast<std::size_t>(std::clamp<int64_t>(k, 0, top));
    ++file.counts[bin];
    file.weights[bin] += weights[i];
  }
  histogram.files.push_back(std::move(file));
}

}  // namespace

int32_t freedmanDiaconisBins(double range, double iqr, int64_t n) {
  if (!(range > 0.0)) return fewestBins;
  if (!(iqr > 0.0)) return mostBins;
  const double width = 2.0 * iqr / std::cbrt(static_cast<double>(n));
  const double bins = std::ceil(range / width);
  return static_cast<int32_t>(std::clamp<double>(bins, fewestBins, mostBins));
}

bool wantsLogAxis(double lowest, double highest) {
  return lowest > 0.0 && highest / lowest > 100.0;
}

double binEdge(const BinGrid& grid, int64_t k) {
  return grid.origin + static_cast<double>(k) * grid.width;
}

int64_t binIndex(const BinGrid& grid, double x) {
  auto k = static_cast<int64_t>(std::floor((x - grid.origin) / grid.width));
  // The quotient may round across an edge; the edges decide.
  while (binEdge(grid, k) > x) --k;
  while (binEdge(grid, k + 1) <= x) ++k;
  return k;
}

namespace {

// Adds one file: its doses as a sequence counted on up to `threads` threads
// when unweighted (sequence given), else the n doses at `doses` with their
// `weights` on one thread.
void addFile(DoseHistograms& histograms, const DoseSequence* sequence, const float* doses,
             const float* weights, std::size_t n, const DoseDistribution& order, int threads) {
  histograms.lowest =
      histograms.fileCount == 0 ? order.min : std::min(histograms.lowest, order.min);
  histograms.highest =
      histograms.fileCount == 0 ? order.max : std::max(histograms.highest, order.max);
  ++histograms.fileCount;

  const auto add = [&](GridHistogram& histogram, double low, double high, double q1, double q3,
                       double flatWidth, float lowest, auto coordinate) {
    if (sequence != nullptr)
      addToGrid(histogram, *sequence, low, high, q1, q3, flatWidth, lowest, threads, coordinate);
    else
      addWeightedToGrid(histogram, doses, weights, n, low, high, q1, q3, flatWidth, coordinate);
  };
  const double flatLinear =
      order.min != 0.0f ? std::fabs(static_cast<double>(order.min)) / 50.0 : 0.02;
  add(histograms.linear, order.min, order.max, order.p25, order.p75, flatLinear,
      -std::numeric_limits<float>::max(), [](float dose) { return static_cast<double>(dose); });

  if (order.min <= 0.0f) histograms.logarithmicKept = false;
  if (!histograms.logarithmicKept) {
    histograms.logarithmic.files.clear();
    return;
  }
  const auto log = [](float dose) { return std::log10(static_cast<double>(dose)); };
  add(histograms.logarithmic, log(order.min), log(order.max), log(order.p25), log(order.p75), 0.01,
      std::numeric_limits<float>::denorm_min(), log);
}

}  // namespace

void addParticleFile(DoseHistograms& histograms, const DoseSequence& doses,
                     const DoseDistribution& order, int threads) {
  assert(doses.size() >= 1);
  addFile(histograms, &doses, nullptr, nullptr, doses.size(), order, threads);
}

void addParticleFile(DoseHistograms& histograms, const float* doses, std::size_t n,
                     const DoseDistribution& order, const float* weights) {
  assert(n >= 1);
  if (weights == nullptr) {
    const DoseSequence sequence({{doses, static_cast<int32_t>(n)}});
    addFile(histograms, &sequence, nullptr, nullptr, n, order, 1);
  } else {
    addFile(histograms, nullptr, doses, weights, n, order, 1);
  }
}

bool usesLogAxis(const DoseHistograms& histograms) {
  return histograms.fileCount > 0 && histograms.logarithmicKept &&
         wantsLogAxis(histograms.lowest, histograms.highest);
}
