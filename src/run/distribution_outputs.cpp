/*
 * Turns one completed run's doses into table records, report page rows and the picture's share.
 * The work has two halves: describeRunDoses computes distributions and perhaps a histogram without
 * changing the outputs, and takeDescribedRun then formats the rows and updates the shared
 * DistributionOutputs. The list particlePaths links them: the first half looks there to decide
 * whether to count a file, the second appends to it. So each run should be taken before the next
 * is described, or a file shared by both is counted twice.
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
#include "output/csv.h"

std::string completedRunLabel(const CompletedRun& run) {
  return run.organism.empty() ? run.settings : run.organism + " on " + run.particleName;
}

namespace {

// A row's fields, with the study's columns where the rows have them.
std::vector<std::string> rowFields(const DistributionOutputs& outputs, const CompletedRun& run,
                                   const std::string& realization, const DoseDistribution& row,
                                   const RunDoses& described, float red) {
  std::vector<std::string> fields = distributionFields(completedRunLabel(run), realization, row,
                                                       described.unit, red, described.stored);
  if (outputs.study) {
    // The label in field 0 gives way to three fields: for MS2 on run01.dpm they are the settings
    // file, MS2 and run01.dpm. Without an organism the settings file stands in the second as well.
    fields[0] = run.settings;
    fields.insert(fields.begin() + 1,
                  {run.organism.empty() ? run.settings : run.organism, run.particleName});
  }
  return fields;
}

}  // namespace

std::string takeCompletedRun(DistributionOutputs& outputs, const CompletedRun& run) {
  if (!outputs.table && !outputs.picture && !outputs.page) return {};
  const DoseTable& table = *run.table;
  std::vector<DoseColumn> columns;
  // Realizations are numbered from 1, so realization r becomes columns[r - 1].
  for (int32_t r = 1; r <= table.realizations; ++r)
    columns.push_back({dosesOf(table, r), countOf(table, r), weightsOf(table, r)});
  return takeCompletedColumns(outputs, run, columns);
}

RunDoses describeRunDoses(const DistributionOutputs& outputs, const CompletedRun& run,
                          const std::vector<DoseColumn>& columns) {
  RunDoses described;
  const std::optional<DoseUnit> modelUnit = redUnitOf(run.modelCode);
  if (!modelUnit) throw std::logic_error("a completed run without a dose-response model");
  described.unit = *modelUnit;
  described.stored = run.stored;
  // Weighted when the columns carry weights, as a run's do when its table has
  // them (every column then does).
  described.weighted = std::any_of(columns.begin(), columns.end(), [](const DoseColumn& column) {
    return column.weights != nullptr;
  });
  int64_t doses = 0;
  // A negative count adds nothing: counts of 100, -1 and 50 make 150 doses.
  for (const DoseColumn& column : columns) doses += std::max(column.count, 0);
  const int threads = threadsForDoses(outputs.threads, doses);
  // Weighted particles: the run's copy and the weights beside it, let go on
  // return; the unweighted rows and histogram read the columns themselves.
  std::vector<float> copy;
  std::vector<float> weights;
  // A particle file the picture has not shown yet is counted; the
  // unweighted one while the run's mean is summed, whatever it raises raised
  // as it would be after.
  const bool newFile =
      outputs.picture && std::find(outputs.particlePaths.begin(), outputs.particlePaths.end(),
                                   run.particlePath) == outputs.particlePaths.end();
  // A failure in counting is held here so that it does not cut describeRun short. It is rethrown
  // after the try block, so a bad_alloc from this callback is not reported as a failed copy of the
  // doses.
  std::exception_ptr histogramFailure;
  const auto countFile = [&](const DoseDistribution& order, int histogramThreads) {
    if (!newFile) return;
    try {
      described.histogram = countParticleFile(DoseSequence(columns), order, histogramThreads);
    } catch (...) {
      histogramFailure = std::current_exception();
    }
  };
  try {
    described.rows = described.weighted
                         ? describeWeightedRun(columns, described.unit, copy, weights, run.stored)
                         : describeRun(columns, described.unit, threads, countFile, run.stored);
    // This must follow describeWeightedRun, which fills copy and weights. The last row covers all
    // particles, and with none there is nothing to count.
    if (described.weighted && newFile && described.rows.back().particles > 0)
      described.histogram =
          countParticleFile(copy.data(), copy.size(), described.rows.back(), weights.data());
  } catch (const std::bad_alloc&) {
    throw FatalError{FailureKind::OutOfMemory, run.particlePath,
                     "a copy of its " + std::to_string(doses) + " doses (" +
                         std::to_string(doses * int64_t{sizeof(float)}) +
                         " bytes) for the dose distribution of " + completedRunLabel(run)};
  }
  if (histogramFailure) std::rethrow_exception(histogramFailure);
  // For an unweighted run weights is still empty, so the total stays 0.
  for (const float w : weights) described.weight += w;
  return described;
}

std::string takeDescribedRun(DistributionOutputs& outputs, const CompletedRun& run,
                             const RunDoses& described) {
  std::string rows;
  const std::vector<DoseDistribution>& distributions = described.rows;
  // The last row is the one for all particles, so 4 rows mean 3 realizations. The rows must not be
  // empty, and redList must hold at least n values.
  const auto n = static_cast<int32_t>(distributions.size()) - 1;
  const DoseUnit unit = described.unit;
  const DoseDistribution& all = distributions.back();
  // Without a summary the RED of realization 1 stands for the run.
  const float meanRed = run.summary ? run.summary->meanRed : run.redList[0];
  const std::string label = completedRunLabel(run);
  const auto realizationRow = [&](int32_t r) {
    return rowFields(outputs, run, std::to_string(r),
                     distributions[static_cast<std::size_t>(r - 1)], described, run.redList[r - 1]);
  };

  if (outputs.table) {
    for (int32_t r = 1; r <= n; ++r) rows += csvRecord(realizationRow(r));
    rows += csvRecord(rowFields(outputs, run, "all", all, described, meanRed));
  }
  if (outputs.page) {
    // A run of 200 realizations adds 201 rows to the page; one of 201 adds only its "all" row and
    // sets the flag, which stays set for later runs.
    if (n <= mostPageRealizationRows) {
      for (int32_t r = 1; r <= n; ++r) outputs.pageRows.push_back(realizationRow(r));
    } else {
      outputs.pageRowsLeftOut = true;
    }
    outputs.pageRows.push_back(rowFields(outputs, run, "all", all, described, meanRed));
  }

  if (outputs.picture) {
    DosePicture& drawing = outputs.drawing;
    // The first run shown fixes the picture's units. A run that is not shown leaves runs empty, so
    // the next one sets them again.
    if (drawing.runs.empty()) {
      drawing.unit = unit;
      drawing.stored = described.stored;
    }
    const auto file = static_cast<std::size_t>(
        std::find(outputs.particlePaths.begin(), outputs.particlePaths.end(), run.particlePath) -
        outputs.particlePaths.begin());
    // An unknown path gives an index equal to the list's size, which becomes valid once the file
    // is appended below. The histogram, drawing.files and particlePaths must grow together, since
    // runs refer to files by this index.
    if (file == outputs.particlePaths.size() && described.histogram && all.particles > 0) {
      addCountedFile(drawing.histograms, *described.histogram);
      drawing.files.push_back({run.particleName, all.particles,
                               convertDose(all.mean, unit, drawing.unit), described.weight});
      outputs.particlePaths.push_back(run.particlePath);
    }
    // False for a new file that was not added, for instance one without particles; its run is then
    // left out of the picture but keeps its rows.
    if (file < drawing.files.size()) {
      PictureRun shown;
      shown.settings = label;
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

std::string takeCompletedColumns(DistributionOutputs& outputs, const CompletedRun& run,
                                 const std::vector<DoseColumn>& columns) {
  if (!outputs.table && !outputs.picture && !outputs.page) return {};
  return takeDescribedRun(outputs, run, describeRunDoses(outputs, run, columns));
}
