#include "dose/dose_histogram.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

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

// Adds a file whose coordinates run from low to high, each dose's coordinate
// given by `coordinate`.
template <typename Coordinate>
void addToGrid(GridHistogram& histogram, const float* doses, const float* weights, std::size_t n,
               double low, double high, double q1, double q3, double flatWidth,
               Coordinate coordinate) {
  FileCounts file;
  file.grid = fileGrid(low, high, q1, q3, static_cast<int64_t>(n), flatWidth);
  file.first = binIndex(file.grid, low);
  const int64_t last = binIndex(file.grid, high);
  file.counts.assign(static_cast<std::size_t>(last - file.first + 1), 0);
  if (weights != nullptr) file.weights.assign(file.counts.size(), 0.0);
  const auto top = static_cast<int64_t>(file.counts.size()) - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const int64_t k = binIndex(file.grid, coordinate(doses[i])) - file.first;
    // Only a coordinate function that is not monotonic in its last bit could
    // step outside; keep such a dose in the nearest bin.
    const auto bin = static_cast<std::size_t>(std::clamp<int64_t>(k, 0, top));
    ++file.counts[bin];
    if (weights != nullptr) file.weights[bin] += weights[i];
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

void addParticleFile(DoseHistograms& histograms, const float* doses, std::size_t n,
                     const DoseDistribution& order, const float* weights) {
  assert(n >= 1);
  histograms.lowest =
      histograms.fileCount == 0 ? order.min : std::min(histograms.lowest, order.min);
  histograms.highest =
      histograms.fileCount == 0 ? order.max : std::max(histograms.highest, order.max);
  ++histograms.fileCount;

  const double flatLinear =
      order.min != 0.0f ? std::fabs(static_cast<double>(order.min)) / 50.0 : 0.02;
  addToGrid(histograms.linear, doses, weights, n, order.min, order.max, order.p25, order.p75, flatLinear,
            [](float dose) { return static_cast<double>(dose); });

  if (order.min <= 0.0f) histograms.logarithmicKept = false;
  if (!histograms.logarithmicKept) {
    histograms.logarithmic.files.clear();
    return;
  }
  const auto log = [](float dose) { return std::log10(static_cast<double>(dose)); };
  addToGrid(histograms.logarithmic, doses, weights, n, log(order.min), log(order.max), log(order.p25),
            log(order.p75), 0.01, log);
}

bool usesLogAxis(const DoseHistograms& histograms) {
  return histograms.fileCount > 0 && histograms.logarithmicKept &&
         wantsLogAxis(histograms.lowest, histograms.highest);
}
