// The histogram of the particle doses of every particle file in a picture,
// kept as counts on grids of equal bins, so that a run keeps no copy of its
// doses once they are counted. Each file gets a grid of its own, fitted to
// its own doses by the Freedman-Diaconis rule: a narrow distribution beside
// a wide one keeps its shape instead of falling into a few shared bins.
// Two grids are kept for each file: one on the dose and one on its base-10
// logarithm, for as long as every dose of every file is positive, since
// whether the picture's axis is logarithmic is known only once every file is
// in. Doses are the stored ones (J/m^2): the bin
// rule is the same in any unit. Nothing here fails but the memory of the
// counts (std::bad_alloc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "dose/dose_columns.h"
#include "dose/dose_distribution.h"

inline constexpr int32_t fewestBins = 10;
inline constexpr int32_t mostBins = 100;

// ceil(range / (2 * iqr * n^(-1/3))) within fewestBins..mostBins; mostBins
// when the interquartile range is 0 (equal doses with outliers), fewestBins
// when the range is 0.
int32_t freedmanDiaconisBins(double range, double iqr, int64_t n);

// Whether doses from lowest to highest read better on a logarithmic axis:
// all positive and highest / lowest above 100.
bool wantsLogAxis(double lowest, double highest);

// Bin k is [edge(k), edge(k + 1)), edge(k) = origin + k * width in double.
struct BinGrid {
  double origin = 0.0;
  double width = 1.0;
};

double binEdge(const BinGrid& grid, int64_t k);
// The stored dose (in the particle file's unit) at edge k of a grid on the
// dose or, where `logarithmic`, on its base-10 logarithm.
double storedEdge(const BinGrid& grid, int64_t k, bool logarithmic);
// The bin holding x, by the edges as binEdge computes them. |x - origin|
// must be within about 2^62 widths.
int64_t binIndex(const BinGrid& grid, double x);

// Counts of one particle file on its own grid, bins first ..
// first + counts.size() - 1: fewestBins to mostBins of them, or as many as
// asked (DoseHistograms::binsAsked).
struct FileCounts {
  BinGrid grid;
  int64_t first = 0;
  std::vector<int64_t> counts;
  std::vector<double> weights;  // the weight in each bin, for weighted particles; else empty
};

// The counts of every file on one kind of coordinate, in the order they came.
struct GridHistogram {
  std::vector<FileCounts> files;
};

// The axis the histogram is drawn on: chosen from the doses (wantsLogAxis),
// or as the user asks.
enum class HistogramAxis { Chosen, Linear, Logarithmic };

struct DoseHistograms {
  // Set before the first file: the bins of every file's grid (0: each
  // file's by the Freedman-Diaconis rule) and the axis.
  int32_t binsAsked = 0;
  HistogramAxis axis = HistogramAxis::Chosen;
  int64_t fileCount = 0;
  float lowest = 0.0f;  // the smallest and largest dose of all files
  float highest = 0.0f;
  GridHistogram linear;         // on the dose
  GridHistogram logarithmic;    // on log10 of the dose
  bool logarithmicKept = true;  // false once a dose is 0 or below
};

// Counts the finite doses (at least one) of one more particle file, on up
// to `threads` threads, the same counts whatever the threads; `order` is
// their distribution (its min, quartiles and max are what the bin rule of
// its grid needs; its min and max must be the doses' own).
void addParticleFile(DoseHistograms& histograms, const DoseSequence& doses,
                     const DoseDistribution& order, int threads = 1);
// The same for a file whose every column carries weights, on one thread:
// each bin also sums the weights of its doses, in double precision in file
// order.
void addWeightedParticleFile(DoseHistograms& histograms, const DoseSequence& weighted,
                             const DoseDistribution& order);
// The same for the n >= 1 doses at `doses`, weighted by `weights` where
// they are given (one a dose).
void addParticleFile(DoseHistograms& histograms, const float* doses, std::size_t n,
                     const DoseDistribution& order, const float* weights = nullptr);

// One particle file's counts on its own grids, apart from any picture: what
// a results file keeps of a file, and adds to a picture again without its
// doses. The logarithmic grid is there when every dose is positive.
struct CountedFile {
  float lowest = 0.0f;  // the file's smallest and largest dose
  float highest = 0.0f;
  FileCounts linear;
  std::optional<FileCounts> logarithmic;
};

// The counts addParticleFile adds for the file, on their own, on the bins
// and for the axis of `grids` (its binsAsked and axis; its files are not
// read).
CountedFile countParticleFile(const DoseSequence& doses, const DoseDistribution& order,
                              int threads = 1, const DoseHistograms& grids = {});
// The same for a file whose every column carries weights: each bin also
// sums the weights of its doses, in double precision in file order, on one
// thread.
CountedFile countWeightedParticleFile(const DoseSequence& weighted, const DoseDistribution& order,
                                      const DoseHistograms& grids = {});

// Adds the file's counts to the histograms as addParticleFile would have
// counted them there.
void addCountedFile(DoseHistograms& histograms, const CountedFile& file);

// Whether the picture's axis is logarithmic: every file is in, no dose is 0
// or below, and the pooled doses call for it or the user asked for it.
bool usesLogAxis(const DoseHistograms& histograms);
