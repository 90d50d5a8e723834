#include "run/run_distribution.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/worker_threads.h"
#include "dose/dose_histogram.h"
#include "dose/model_code.h"
#include "run/tables.h"

namespace {

bool isWeighted(const std::vector<DoseColumn>& columns) {
  // A run's columns all carry weights when its table has them.
  return std::any_of(columns.begin(), columns.end(),
                     [](const DoseColumn& column) { return column.weights != nullptr; });
}

int64_t dosesOf(const std::vector<DoseColumn>& columns) {
  int64_t doses = 0;
  for (const DoseColumn& column : columns) doses += std::max(column.count, 0);
  return doses;
}

// Where the run's particle file stands among the picture's files: their
// count when it is not there yet.
std::size_t fileOf(const RunsPicture& picture, const CompletedRun& run) {
  const auto found = picture.placeOfPath.find(run.particlePath);
  return found != picture.placeOfPath.end() ? found->second : picture.particlePaths.size();
}

}  // namespace

CompletedRun completedRunOf(const std::string& settings, const RunState& run, DoseUnit stored) {
  const std::optional<DoseUnit> unit = redUnitOf(run.settings.modelCode);
  if (!unit) throw std::logic_error("a completed run without a dose-response model");
  CompletedRun completed;
  completed.settings = settings;
  completed.particleName = trimmedName(run.settings.particleFileName);
  completed.particlePath = fullPathOf(run.particleName);
  completed.unit = *unit;
  const DoseTable& table = run.tables.doseTable;
  completed.columns = realizationColumns(table, 1, table.realizations);
  completed.times = realizationTimes(table, 1, table.realizations);
  completed.redList = run.tables.redList;
  completed.summary = run.summary;
  completed.stored = stored;
  if (run.series) completed.series = &*run.series;
  return completed;
}

std::vector<DoseDistribution> timesDistribution(const CompletedRun& run, int threads) {
  if (run.residence != nullptr) return *run.residence;
  // A time is ranked and summed as a dose in J/m^2 is: as it is stored.
  const DoseUnit asStored = DoseUnit::JoulePerSquareMetre;
  try {
    return isWeighted(run.times)
               ? describeWeightedRun(run.times, asStored, asStored)
               : describeRun(run.times, asStored, threadsForDoses(threads, dosesOf(run.times)), {},
                             asStored);
  } catch (const std::bad_alloc&) {
    throw FatalError{FailureKind::OutOfMemory, run.particlePath,
                     "a copy of its " + std::to_string(dosesOf(run.times)) +
                         " residence times for the residence-time table"};
  }
}

std::string realizationLabel(const RunDistribution& distribution, std::size_t row) {
  return row + 1 < distribution.rows.size() ? std::to_string(row + 1) : "all";
}

RunDistribution describedDosesOf(const CompletedRun& run, int threads, const RunsPicture* picture) {
  const std::vector<DoseColumn>& columns = run.columns;
  const bool weighted = isWeighted(columns);
  const int64_t doses = dosesOf(columns);
  // A particle file the picture has not shown yet is counted; the
  // unweighted one while the run's mean is summed, whatever it raises raised
  // as it would be after.
  const bool newFile = picture != nullptr && fileOf(*picture, run) == picture->particlePaths.size();
  RunDistribution distribution;
  distribution.unit = run.unit;
  distribution.stored = run.stored;
  distribution.weighted = weighted;
  std::exception_ptr histogramFailure;
  const auto countFile = [&](const DoseDistribution& order, int histogramThreads) {
    if (!newFile) return;
    try {
      distribution.histogram = countParticleFile(DoseSequence(columns), order, histogramThreads,
                                                 picture->drawing.histograms);
    } catch (...) {
      histogramFailure = std::current_exception();
    }
  };
  // The rows and the histogram read the columns themselves; weighted ones
  // take an offset a particle for their order by dose, let go on return.
  try {
    distribution.rows = weighted ? describeWeightedRun(columns, run.unit, run.stored)
                                 : describeRun(columns, run.unit, threadsForDoses(threads, doses),
                                               countFile, run.stored);
    if (newFile && weighted && distribution.rows.back().particles > 0)
      distribution.histogram = countWeightedParticleFile(
          DoseSequence(columns), distribution.rows.back(), picture->drawing.histograms);
  } catch (const std::bad_alloc&) {
    throw FatalError{FailureKind::OutOfMemory, run.particlePath,
                     "a copy of its " + std::to_string(doses) + " doses (" +
                         std::to_string(doses * int64_t{sizeof(float)}) +
                         " bytes) for the dose distribution of " + run.settings};
  }
  if (histogramFailure) std::rethrow_exception(histogramFailure);
  if (weighted)
    DoseSequence(columns).forEachWeighted(
        [&](float /*dose*/, float w) { distribution.weight += w; });
  distribution.reds.assign(distribution.rows.size(), std::numeric_limits<float>::quiet_NaN());
  return distribution;
}

RunDistribution distributionOfRun(const CompletedRun& run, int threads, RunsPicture* picture) {
  // Worked out before, the histogram was counted where the picture lacked
  // the file then, as it still does: the picture changes only as runs end.
  RunDistribution distribution =
      run.described != nullptr ? *run.described : describedDosesOf(run, threads, picture);
  if (run.redList != nullptr && !run.columns.empty()) {
    distribution.reds.assign(run.redList, run.redList + run.columns.size());
    distribution.reds.push_back(meanRedOf(run.summary, run.redList));
  }
  if (picture != nullptr) drawDescribedRun(*picture, run, distribution);
  return distribution;
}

void drawDescribedRun(RunsPicture& picture, const CompletedRun& run,
                      const RunDistribution& distribution) {
  DosePicture& drawing = picture.drawing;
  if (drawing.runs.empty()) {
    drawing.unit = run.unit;
    drawing.stored = distribution.stored;
  }
  const std::size_t file = fileOf(picture, run);
  const DoseDistribution& all = distribution.rows.back();
  if (file == picture.particlePaths.size() && all.particles > 0 && distribution.histogram) {
    addCountedFile(drawing.histograms, *distribution.histogram);
    drawing.files.push_back({run.particleName, all.particles,
                             convertDose(all.mean, run.unit, drawing.unit), distribution.weight});
    picture.placeOfPath.emplace(run.particlePath, picture.particlePaths.size());
    picture.particlePaths.push_back(run.particlePath);
  }
  if (file >= drawing.files.size()) return;  // a file without particles is not drawn
  PictureRun shown;
  shown.settings = run.settings;
  shown.file = file;
  shown.unit = run.unit;
  shown.reds.assign(distribution.reds.begin(), distribution.reds.end() - 1);
  shown.meanRed = distribution.reds.back();
  if (run.summary) shown.halfWidth = run.summary->halfWidth;
  drawing.runs.push_back(std::move(shown));
}
