#include "dose/dose_histogram.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "base/worker_threads.h"
#include "dose/dose_order.h"

namespace {

// The grid of a file, on coordinates low..high with quartiles q1, q3, in
// `asked` bins or, for 0, as many as the Freedman-Diaconis rule gives.
// A single value gets bins of `flatWidth` around it, itself in the sixth.
BinGrid fileGrid(double low, double high, double q1, double q3, int64_t n, double flatWidth,
                 int32_t asked) {
  BinGrid grid;
  if (!(high > low)) {
    grid.width = flatWidth;
    grid.origin = low - 5.0 * flatWidth;
    return grid;
  }
  const int32_t bins = asked > 0 ? asked : freedmanDiaconisBins(high - low, q3 - q1, n);
  grid.origin = low;
  grid.width = (high - low) / bins;
  // The highest value belongs in the last bin, not on the edge after it.
  while (binEdge(grid, bins) <= high)
    grid.width = std::nextafter(grid.width, std::numeric_limits<double>::infinity());
  return grid;
}

// Which of a file's bins each dose falls in, without the coordinate of any
// dose: the first float of each bin but the lowest, by the edges as binIndex
// has them, found once. Most doses then take their bin from a table indexed
// by the top bits of their order key: a bucket of consecutive floats that no
// bin starts inside has one bin, and one that a single bin starts inside
// has two, told apart by one comparison. Only a bucket that holds two or
// more bins' starts (bins narrower than the bucket) searches them all.
// Performance-critical: it runs once per dose per grid.
class FileBins {
 public:
  // The top bits of a dose's order key that name its bucket in the table.
  static constexpr int bucketShift = 16;
  static std::size_t bucketOf(uint32_t key) { return key >> bucketShift; }

  // Bins 0 to top; every dose to be binned lies in the buckets of lowest
  // to highest.
  template <typename Coordinate>
  FileBins(const BinGrid& grid, int64_t first, int64_t top, float lowest, Coordinate coordinate,
           float lowestDose, float highestDose) {
    std::size_t size = 1;
    while (size < static_cast<std::size_t>(top) + 1) size *= 2;
    starts_.assign(size, std::numeric_limits<float>::infinity());
    for (int64_t k = 1; k <= top; ++k)
      starts_[static_cast<std::size_t>(k - 1)] =
          firstFloatFrom(binEdge(grid, first + k), lowest, coordinate);
    firstBucket_ = bucketOf(unsignedOrderKey(lowestDose));
    const std::size_t lastBucket = bucketOf(unsignedOrderKey(highestDose));
    buckets_.resize(lastBucket - firstBucket_ + 1);
    for (std::size_t b = firstBucket_; b <= lastBucket; ++b) {
      const auto key = static_cast<uint32_t>(b << bucketShift);
      const std::size_t low = searched(floatOfOrderKey(key));
      const std::size_t high = searched(floatOfOrderKey(key | ((1u << bucketShift) - 1)));
      Bucket& bucket = buckets_[b - firstBucket_];
      // A bin starting inside the bucket: the doses from its start on are in
      // it. Two or more: a search.
      bucket.bin = high > low + 1 ? searchAll : static_cast<uint32_t>(low);
      bucket.nextStart = high == low + 1 ? starts_[low] : std::numeric_limits<float>::infinity();
    }
  }

  // The bin, 0 to top, of a finite dose between the lowest and highest, its
  // order key given: how many bins start at or below it.
  std::size_t of(float dose, uint32_t key) const {
    assert(bucketOf(key) >= firstBucket_ && bucketOf(key) - firstBucket_ < buckets_.size());
    const Bucket& bucket = buckets_[bucketOf(key) - firstBucket_];
    if (bucket.bin == searchAll) return searched(dose);
    return bucket.bin + (bucket.nextStart <= dose ? 1u : 0u);
  }

 private:
  struct Bucket {
    float nextStart = 0.0f;  // where the doses of the next bin start; +infinity: none
    uint32_t bin = 0;        // of the bucket's first float, or searchAll
  };
  static constexpr uint32_t searchAll = 0xffffffffu;

  // The bin of any finite dose by a branchless search of the starts.
  std::size_t searched(float dose) const {
    std::size_t bin = 0;
    for (std::size_t half = starts_.size() / 2; half > 0; half /= 2)
      bin += starts_[bin + half - 1] <= dose ? half : 0;
    return bin;
  }

  std::vector<float> starts_;  // padded with +infinity to a power of two
  std::size_t firstBucket_ = 0;
  std::vector<Bucket> buckets_;  // of the lowest dose's bucket on
};

// A file's grid and the bins of its doses on it, before they are counted.
struct GridOfFile {
  FileCounts file;
  std::optional<FileBins> bins;
};

// The grid of a file whose coordinates run from low to high, each dose's
// given by `coordinate`, the doses from lowestDose to highestDose, every one
// at least `lowest`.
template <typename Coordinate>
GridOfFile gridOfFile(std::size_t n, double low, double high, double q1, double q3,
                      double flatWidth, int32_t asked, float lowest, float lowestDose,
                      float highestDose, Coordinate coordinate) {
  GridOfFile grid;
  grid.file.grid = fileGrid(low, high, q1, q3, static_cast<int64_t>(n), flatWidth, asked);
  grid.file.first = binIndex(grid.file.grid, low);
  const int64_t last = binIndex(grid.file.grid, high);
  grid.file.counts.assign(static_cast<std::size_t>(last - grid.file.first + 1), 0);
  grid.bins.emplace(grid.file.grid, grid.file.first, last - grid.file.first, lowest, coordinate,
                    lowestDose, highestDose);
  return grid;
}

// Counts the doses on each of the grids (one or two), in one pass. Each
// thread counts a stretch of the doses on bins of its own, and the counts
// are added: integers, so exactly.
void countOnGrids(const DoseSequence& doses, GridOfFile* grids, std::size_t gridCount,
                  int threads) {
  const auto stretches = static_cast<std::size_t>(std::max(threads, 1));
  std::size_t binsInAll = 0;
  for (std::size_t g = 0; g < gridCount; ++g) binsInAll += grids[g].file.counts.size();
  std::vector<int64_t> counts(stretches * binsInAll, 0);
  const FileBins& firstBins = *grids[0].bins;
  const FileBins* const secondBins = gridCount > 1 ? &*grids[1].bins : nullptr;
  const std::size_t firstSize = grids[0].file.counts.size();
  runTasks(threads, stretches, [&](std::size_t stretch, int) {
    int64_t* const own = counts.data() + stretch * binsInAll;
    const std::size_t begin = doses.stretchBegin(stretch, stretches);
    const std::size_t end = doses.stretchBegin(stretch + 1, stretches);
    if (secondBins == nullptr) {
      doses.forEach(begin, end,
                    [&](float dose) { ++own[firstBins.of(dose, unsignedOrderKey(dose))]; });
      return;
    }
    int64_t* const ownSecond = own + firstSize;
    doses.forEach(begin, end, [&](float dose) {
      const uint32_t key = unsignedOrderKey(dose);
      ++own[firstBins.of(dose, key)];
      ++ownSecond[secondBins->of(dose, key)];
    });
  });
  for (std::size_t stretch = 0, offset = 0; stretch < stretches; ++stretch)
    for (std::size_t g = 0; g < gridCount; ++g)
      for (int64_t& count : grids[g].file.counts) count += counts[offset++];
}

// The same for weighted doses, on one thread: each bin's weight is summed
// in file order, as one double, so that it does not hang on the threads.
template <typename Coordinate>
void addWeightedToGrid(GridHistogram& histogram, const DoseSequence& weighted, double low,
                       double high, double q1, double q3, double flatWidth, int32_t asked,
                       Coordinate coordinate) {
  const std::size_t n = weighted.size();
  FileCounts file;
  file.grid = fileGrid(low, high, q1, q3, static_cast<int64_t>(n), flatWidth, asked);
  file.first = binIndex(file.grid, low);
  const int64_t last = binIndex(file.grid, high);
  file.counts.assign(static_cast<std::size_t>(last - file.first + 1), 0);
  file.weights.assign(file.counts.size(), 0.0);
  const auto top = static_cast<int64_t>(file.counts.size()) - 1;
  weighted.forEachWeighted([&](float dose, float weight) {
    const int64_t k = binIndex(file.grid, coordinate(dose)) - file.first;
    // Only a coordinate function that is not monotonic in its last bit could
    // step outside; keep such a dose in the nearest bin.
    const auto bin = static_cast<std::size_t>(std::clamp<int64_t>(k, 0, top));
    ++file.counts[bin];
    file.weights[bin] += weight;
  });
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

double storedEdge(const BinGrid& grid, int64_t k, bool logarithmic) {
  const double coordinate = binEdge(grid, k);
  return logarithmic ? std::pow(10.0, coordinate) : coordinate;
}

int64_t binIndex(const BinGrid& grid, double x) {
  auto k = static_cast<int64_t>(std::floor((x - grid.origin) / grid.width));
  // The quotient may round across an edge; the edges decide.
  while (binEdge(grid, k) > x) --k;
  while (binEdge(grid, k + 1) <= x) ++k;
  return k;
}

namespace {

// Adds one file: its doses as a sequence counted on up to `threads` threads,
// or with their weights on one thread.
void addFile(DoseHistograms& histograms, const DoseSequence& sequence, bool weighted,
             const DoseDistribution& order, int threads) {
  const std::size_t n = sequence.size();
  histograms.lowest =
      histograms.fileCount == 0 ? order.min : std::min(histograms.lowest, order.min);
  histograms.highest =
      histograms.fileCount == 0 ? order.max : std::max(histograms.highest, order.max);
  ++histograms.fileCount;

  const double flatLinear =
      order.min != 0.0f ? std::fabs(static_cast<double>(order.min)) / 50.0 : 0.02;
  const auto linear = [](float dose) { return static_cast<double>(dose); };
  const auto log = [](float dose) { return std::log10(static_cast<double>(dose)); };
  if (order.min <= 0.0f) histograms.logarithmicKept = false;
  const float lowestLinear = -std::numeric_limits<float>::max();
  const float lowestLog = std::numeric_limits<float>::denorm_min();
  const double flatLog = 0.01;
  const int32_t asked = histograms.binsAsked;
  // The linear grid is kept even where a logarithmic axis is asked for, in
  // case a later file has a dose of 0 or below.
  const bool logarithmic = histograms.logarithmicKept && histograms.axis != HistogramAxis::Linear;

  if (weighted) {
    addWeightedToGrid(histograms.linear, sequence, order.min, order.max, order.p25, order.p75,
                      flatLinear, asked, linear);
    if (!logarithmic) {
      histograms.logarithmic.files.clear();
      return;
    }
    addWeightedToGrid(histograms.logarithmic, sequence, log(order.min), log(order.max),
                      log(order.p25), log(order.p75), flatLog, asked, log);
    return;
  }
  // Both grids counted in one pass over the doses.
  std::vector<GridOfFile> grids;
  grids.push_back(gridOfFile(n, order.min, order.max, order.p25, order.p75, flatLinear, asked,
                             lowestLinear, order.min, order.max, linear));
  if (logarithmic)
    grids.push_back(gridOfFile(n, log(order.min), log(order.max), log(order.p25), log(order.p75),
                               flatLog, asked, lowestLog, order.min, order.max, log));
  countOnGrids(sequence, grids.data(), grids.size(), threads);
  histograms.linear.files.push_back(std::move(grids[0].file));
  if (!logarithmic)
    histograms.logarithmic.files.clear();
  else
    histograms.logarithmic.files.push_back(std::move(grids[1].file));
}

}  // namespace

void addParticleFile(DoseHistograms& histograms, const DoseSequence& doses,
                     const DoseDistribution& order, int threads) {
  assert(doses.size() >= 1);
  addFile(histograms, doses, false, order, threads);
}

void addWeightedParticleFile(DoseHistograms& histograms, const DoseSequence& weighted,
                             const DoseDistribution& order) {
  assert(weighted.size() >= 1);
  addFile(histograms, weighted, true, order, 1);
}

void addParticleFile(DoseHistograms& histograms, const float* doses, std::size_t n,
                     const DoseDistribution& order, const float* weights) {
  assert(n >= 1);
  const DoseSequence sequence({{doses, static_cast<int32_t>(n), weights}});
  addFile(histograms, sequence, weights != nullptr, order, 1);
}

namespace {

CountedFile countedOf(DoseHistograms&& alone) {
  CountedFile file;
  file.lowest = alone.lowest;
  file.highest = alone.highest;
  file.linear = std::move(alone.linear.files.back());
  // A linear axis asked for counts no logarithmic grid.
  if (alone.logarithmicKept && !alone.logarithmic.files.empty())
    file.logarithmic = std::move(alone.logarithmic.files.back());
  return file;
}

}  // namespace

CountedFile countParticleFile(const DoseSequence& doses, const DoseDistribution& order, int threads,
                              const DoseHistograms& grids) {
  DoseHistograms alone;
  alone.binsAsked = grids.binsAsked;
  alone.axis = grids.axis;
  addParticleFile(alone, doses, order, threads);
  return countedOf(std::move(alone));
}

CountedFile countWeightedParticleFile(const DoseSequence& weighted, const DoseDistribution& order,
                                      const DoseHistograms& grids) {
  DoseHistograms alone;
  alone.binsAsked = grids.binsAsked;
  alone.axis = grids.axis;
  addWeightedParticleFile(alone, weighted, order);
  return countedOf(std::move(alone));
}

void addCountedFile(DoseHistograms& histograms, const CountedFile& file) {
  histograms.lowest =
      histograms.fileCount == 0 ? file.lowest : std::min(histograms.lowest, file.lowest);
  histograms.highest =
      histograms.fileCount == 0 ? file.highest : std::max(histograms.highest, file.highest);
  ++histograms.fileCount;
  histograms.linear.files.push_back(file.linear);
  if (!file.logarithmic) histograms.logarithmicKept = false;
  if (!histograms.logarithmicKept)
    histograms.logarithmic.files.clear();
  else
    histograms.logarithmic.files.push_back(*file.logarithmic);
}

bool usesLogAxis(const DoseHistograms& histograms) {
  if (histograms.fileCount == 0 || !histograms.logarithmicKept) return false;
  switch (histograms.axis) {
    case HistogramAxis::Linear: return false;
    case HistogramAxis::Logarithmic: return true;
    case HistogramAxis::Chosen: break;
  }
  return wantsLogAxis(histograms.lowest, histograms.highest);
}
