// The dose distribution of a completed run, worked out in one place for
// every output that shows it (the distribution table, the picture, the
// report page) and for the Python module: its order statistics per
// realization and over all its particles, weighted where its particles are,
// with the RED beside each row. The picture of several runs is drawn once,
// after the last of them, so it keeps for each distinct particle file only
// its histogram counts (the doses are counted on the bins and let go) and
// for each run its REDs, its mean and its half-width. Runs that name the same
// particle file (the same full path) share one histogram: it is counted at
// the first of them, on the other threads while the run's mean is summed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dose/convergence.h"
#include "dose/dose_columns.h"
#include "dose/dose_distribution.h"
#include "dose/dose_histogram.h"
#include "dose/dose_unit.h"
#include "dose/statistics.h"
#include "output/dose_picture.h"
#include "run/settings_file_run.h"

struct RunDistribution;

// A run that has been evaluated to its end, or a particle file's doses
// without REDs.
struct CompletedRun {
  std::string settings;             // its name: the settings file as the command line names it
  std::string particleName;         // the particle file as the settings name it, trimmed
  std::string particlePath;         // its full path, which tells particle files apart
  DoseUnit unit{};                  // of its REDs, and so of its distribution
  std::vector<DoseColumn> columns;  // realization 1 first
  // The residence times beside them, as columns of values (with their
  // weights), where the file was read with a time column; else empty.
  std::vector<DoseColumn> times;
  const float* redList = nullptr;  // realization r's RED at r - 1; nullptr: no REDs
  std::optional<RunSummary> summary;
  DoseUnit stored = DoseUnit::JoulePerSquareMetre;  // of the particle file's doses
  // The convergence's series, where the run's evaluation gathered it.
  const ConvergenceSeries* series = nullptr;
  // What its doses alone give (describedDosesOf) and its residence times'
  // rows (timesDistribution), where they were worked out while the run
  // still went on; none: worked out when asked.
  const RunDistribution* described = nullptr;
  const std::vector<DoseDistribution>* residence = nullptr;
};

// The run that `run` completed, named `settings`: its model has a unit.
CompletedRun completedRunOf(const std::string& settings, const RunState& run,
                            DoseUnit stored = DoseUnit::JoulePerSquareMetre);

struct RunDistribution {
  DoseUnit unit{};
  DoseUnit stored = DoseUnit::JoulePerSquareMetre;  // of the doses in the rows
  // Realization 1 first, then one row of all the particles together.
  std::vector<DoseDistribution> rows;
  // Beside each row its RED: the realization's, then the run's mean RED
  // (meanRedOf); NaN for doses without REDs.
  std::vector<float> reds;
  bool weighted = false;
  double weight = 0.0;  // of all the particles, where weighted
  // The counts of its particle file's histogram, where the run was the
  // first of its file to be drawn: what a results file keeps of the file,
  // so that a merge draws it without its doses.
  std::optional<CountedFile> histogram;
};

// The distribution of residence times given as columns (CompletedRun's
// times): a row per realization, then one of all, the same whatever the
// threads. Raises FatalError OutOfMemory for a copy that cannot be had, as
// distributionOfRun does.
std::vector<DoseDistribution> timesDistribution(const CompletedRun& run, int threads);

// The realization of row `row` as the tables name it: "1" to "n", then "all".
std::string realizationLabel(const RunDistribution& distribution, std::size_t row);

// The picture of several runs, as far as they have been drawn.
struct RunsPicture {
  DosePicture drawing;
  std::vector<std::string> particlePaths;  // of drawing.files, in order
  // Where each path stands in particlePaths: a merge of a thousand files
  // looks each run's file up.
  std::unordered_map<std::string, std::size_t> placeOfPath;
};

// What the doses of `run` alone give of its distribution, on up to
// `threads` threads: its rows, its weight and, where `picture` has not
// shown its particle file yet, the file's histogram counts; its REDs are
// NaN. What distributionOfRun adds the REDs to, and raises the same.
RunDistribution describedDosesOf(const CompletedRun& run, int threads,
                                 const RunsPicture* picture = nullptr);

// The distribution of `run` on up to `threads` threads (fewer for few
// doses), the same whatever the threads, taken from run.described where it
// was worked out before; with `picture`, the run is drawn in it too (its
// REDs are needed then), with its particle file's histogram where the
// picture has none yet. Needs a float copy of a realization's doses a
// thread while it works, and of a few buckets of them (ranks_on_threads.h),
// or of every dose and weight of a weighted run; a copy that cannot be had
// raises FatalError OutOfMemory naming the particle file and the doses.
RunDistribution distributionOfRun(const CompletedRun& run, int threads,
                                  RunsPicture* picture = nullptr);

// Draws a run whose distribution was worked out before (run.columns may be
// empty): its particle file from the distribution's histogram where the
// picture lacks it, and the run on that file. Raises nothing.
void drawDescribedRun(RunsPicture& picture, const CompletedRun& run,
                      const RunDistribution& distribution);
