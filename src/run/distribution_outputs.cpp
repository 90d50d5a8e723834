/*
 * Turns one completed run at a time into its share of the distribution table, the report page and
 * the picture. The realizations become columns, each column and the run as a whole are described,
 * and the results are returned as table rows or gathered in DistributionOutputs. That object is
 * carried from run to run: the order of the calls is the order of the page rows and of the runs
 * drawn, and the first run drawn sets the picture's unit.
 */
#include "run/distribution_outputs.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/fatal_error.h"
#include "base/worker_threads.h"

std::string takeCompletedRun(DistributionOutputs& outputs, const CompletedRun& run) {
  if (!outputs.table && !outputs.picture && !outputs.page) return {};
  const DoseTable& table = *run.table;
  std::vector<DoseColumn> columns;
  for (int32_t r = 1; r <= table.realizations; ++r)
    columns.push_back({dosesOf(table, r), countOf(table, r), weightsOf(table, r)});
  return takeCompletedColumns(outputs, run, columns);
}

std::string takeCompletedColumns(DistributionOutputs& outputs, const CompletedRun& run,
                                 const std::vector<DoseColumn>& columns) {
  std::string rows;
  if (!outputs.table && !outputs.picture && !outputs.page) return rows;
  const auto n = static_cast<int32_t>(columns.size());
  const std::optional<DoseUnit> modelUnit = redUnitOf(run.modelCode);
  if (!modelUnit) throw std::logic_error("a completed run without a dose-response model");
  const DoseUnit unit = *modelUnit;
  // Weighted when the columns carry weights, as a run's do when its table has
  // them (every column then does).
  const bool weighted = std::any_of(columns.begin(), columns.end(), [](const DoseColumn& column) {
    return column.weights != nullptr;
  });
  int64_t doses = 0;
  // Summed in 64 bits, since many 32-bit counts may exceed 32 bits together; a negative count adds
  // nothing.
  for (const DoseColumn& column : columns) doses += std::max(column.count, 0);
  const int threads = threadsForDoses(outputs.threads, doses);
  // Weighted particles: the run's copy and the weights beside it, let go on
  // return; the unweighted rows and histogram read the columns themselves.
  std::vector<float> copy;
  std::vector<float> weights;
  std::vector<DoseDistribution> distributions;
  // A particle file the picture has not shown yet adds its histogram; the
  // unweighted one while the run's mean is summed, whatever it raises raised
  // as it would be after.
  const auto file = static_cast<std::size_t>(
      std::find(outputs.particlePaths.begin(), outputs.particlePaths.end(), run.particlePath) -
      outputs.particlePaths.begin());
  // A path not found gives the size as its index, which is the place the file takes when it is
  // added below.
  const bool newFile = outputs.picture && file == outputs.particlePaths.size();
  std::exception_ptr histogramFailure;
  const auto addHistogram = [&](const DoseDistribution& order, int histogramThreads) {
    if (!newFile) return;
    try {
      addParticleFile(outputs.drawing.histograms, DoseSequence(columns), order, histogramThreads);
    } catch (...) {
      // Held back so that a bad_alloc from the histogram is not caught below and reported as a
      // failed copy of the doses.
      histogramFailure = std::current_exception();
    }
  };
  try {
    distributions = weighted ? describeWeightedRun(columns, unit, copy, weights)
                             : describeRun(columns, unit, threads, addHistogram);
  } catch (const std::bad_alloc&) {
    throw FatalError{FailureKind::OutOfMemory, run.particlePath,
                     "a copy of its " + std::to_string(doses) + " doses (" +
                         std::to_string(doses * int64_t{sizeof(float)}) +
                         " bytes) for the dose distribution of " + run.settings};
  }
  if (histogramFailure) std::rethrow_exception(histogramFailure);
  // The distributions hold realization r at r - 1 and the whole run last.
  const DoseDistribution& all = distributions.back();
  // Without a summary the first realization's RED stands for the run, so redList needs at least
  // one entry.
  const float meanRed = run.summary ? run.summary->meanRed : run.redList[0];

  if (outputs.table) {
    for (int32_t r = 1; r <= n; ++r)
      rows += distributionRecord(run.settings, std::to_string(r),
                                 distributions[static_cast<std::size_t>(r - 1)], unit,
                                 run.redList[r - 1]);
    rows += distributionRecord(run.settings, "all", all, unit, meanRed);
  }
  if (outputs.page) {
    if (n <= mostPageRealizationRows) {
      for (int32_t r = 1; r <= n; ++r)
        outputs.pageRows.push_back(distributionFields(
            run.settings, std::to_string(r), distributions[static_cast<std::size_t>(r - 1)], unit,
            run.redList[r - 1]));
    } else {
      // Only the page is cut short: a run of 201 realizations gets just its "all" row there.
      outputs.pageRowsLeftOut = true;
    }
    outputs.pageRows.push_back(distributionFields(run.settings, "all", all, unit, meanRed));
  }

  if (outputs.picture) {
    DosePicture& drawing = outputs.drawing;
    // Later files have their mean dose converted to this unit, while each run keeps its own.
    if (drawing.runs.empty()) drawing.unit = unit;
    if (newFile && all.particles > 0) {
      if (weighted)
        addParticleFile(drawing.histograms, copy.data(), copy.size(), all, weights.data());
      // Stays 0 for an unweighted run, whose weights vector is empty.
      double weight = 0.0;
      for (const float w : weights) weight += w;
      drawing.files.push_back(
          {run.particleName, all.particles, convertDose(all.mean, unit, drawing.unit), weight});
      // Must grow together with drawing.files, because an index found in the one is used in the
      // other.
      outputs.particlePaths.push_back(run.particlePath);
    }
    // A new file without particles was not added, so its index is past the end and the run is left
    // out of the picture.
    if (file < drawing.files.size()) {
      PictureRun shown;
      shown.settings = run.settings;
      shown.file = file;
      shown.unit = unit;
      shown.reds.assign(run.redList, run.redList + n);
      shown.meanRed = meanRed;
      if (run.summary) shown.halfWidth = run.summary->halfWidth;
      drawing.runs.push_back(std::move(shown));
    }
  }
  return rows;
}
