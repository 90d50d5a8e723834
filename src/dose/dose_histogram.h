// The histogram of the particle doses of every particle file in a picture,
// kept as counts on one grid of equal bins, so that a run keeps no copy of
// its doses once they are counted. The first file sets the grid by the
// Freedman-Diaconis rule; a later file that reaches beyond it doubles the
// bin width, merging neighbouring bins, until the union fits in 100 bins.
// Edges never move when bins merge (edge k of the doubled grid is edge 2k of
// the old one), so the counts stay exact. Two grids are kept side by side:
// one on the dose and one on its base-10 logarithm, for as long as every
// dose is positive, since whether the picture's axis is logarithmic is known
// only once every file is in. Doses are the stored ones (J/m^2): the bin
// rule is the same in any unit. Nothing here fails but the memory of the
// counts (std::bad_alloc).
#pragma once

#include <cstddef>
#include <cstdint>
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
// The bin holding x, by the edges as binEdge computes them. |x - origin|
// must be within about 2^62 widths.
int64_t binIndex(const BinGrid& grid, double x);

// Counts of one particle file, bins first .. first + counts.size() - 1.
struct FileCounts {
  int64_t first = 0;
  std::vector<int64_t> counts;
};

// One grid and the counts of every file on it, in the order they came.
struct GridHistogram {
  BinGrid grid;
  int64_t low = 0;   // the lowest bin any file uses
  int64_t high = -1;  // the highest; below low while no file is in
  std::vector<FileCounts> files;
};

struct DoseHistograms {
  int64_t fileCount = 0;
  float lowest = 0.0f;   // the smallest and largest dose of all files
  float highest = 0.0f;
  GridHistogram linear;       // on the dose
  GridHistogram logarithmic;  // on log10 of the dose
  bool logarithmicKept = true;  // false once a dose is 0 or below
};

// Counts the finite doses (at least one) of one more particle file, on up
// to `threads` threads, the same counts whatever the threads; `order` is
// their distribution (its min, quartiles and max are what the bin rule of
// the first file needs).
void addParticleFile(DoseHistograms& histograms, const DoseSequence& doses,
                     const DoseDistribution& order, int threads = 1);

// Whether the picture's axis is logarithmic: every file is in, and the
// pooled doses call for it.
bool usesLogAxis(const DoseHistograms& histograms);
