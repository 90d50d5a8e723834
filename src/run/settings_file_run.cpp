#include "run/settings_file_run.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "base/worker_threads.h"
#include "dose/realization_result.h"
#include "input/free_form_reader.h"
#include "input/line_source.h"
#include "output/console_lines.h"
#include "particles/particle_file_reader.h"
#include "particles/sample_file_reader.h"
#include "particles/suspicious_split.h"
#include "particles/weightless_realization.h"
#include "run/file_plan.h"
#include "run/particle_file_state.h"
#include "run/placed_evaluation.h"
#include "run/reading_threads.h"
#include "run/settings_check.h"

namespace {

int openSettingsFile(const std::string& name, std::string& path) {
  // Set before the open, so that the caller has the full path even when the open fails.
  path = fullPathOf(name);
  const int fd = os::openForReading(name);
  if (fd < 0) throw openFailure(-fd, path);
  return fd;
}

// The report is cut after its header: were it one of the files being read,
// or a standard stream, the run would destroy it. The dialogue has always
// called its settings file the input file.
void refuseOpenFileAsReport(const RunState& run) {
  refuseClashes(
      {plannedOpen(FileRole::StandardOutput, 1, "", shownAs(FileRole::StandardOutput)),
       plannedOpen(FileRole::StandardError, 2, "", shownAs(FileRole::StandardError)),
       plannedOpen(FileRole::Particle, run.particleFd, run.particleName,
                   shownAs(FileRole::Particle)),
       plannedOpen(FileRole::Settings, run.inputFd, run.inputPath, "the input file"),
       plannedOpen(FileRole::Report, run.report.fd, run.reportName, shownAs(FileRole::Report))});
}

// Realizations are evaluated a batch at a time on up to the set-up's threads
// (evaluateRealizations) and written in order; the first realization whose
// evaluation failed (a math error) stops the run after the lines of those
// before it, as evaluating them one by one would. Those the read evaluated
// while it went on (`placed`) are taken as they are.
constexpr int32_t batchRealizations = 1024;

void warn(RunState& run, const RunSetup& setup, const Warning& warning) {
  run.warnings.push_back(warning);
  if (setup.warned) setup.warned(warning);
}

// Evaluates realizations first to first + columns.size() - 1 into
// `results`, taking those `placed` holds; returns the first that failed
// (first + columns.size() for none), its exception in `failure`.
int32_t evaluateBatch(const RunState& run, const RunSetup& setup,
                      const std::vector<DoseColumn>& columns, int32_t first,
                      const ColumnEvaluation& evaluate, const PlacedEvaluation* placed,
                      std::vector<RealizationResult>& results, std::exception_ptr& failure) {
  const RunSettings& settings = run.settings;
  return first + static_cast<int32_t>(takeOrEvaluate(
                     placed, columns.data(), columns.size(), first, settings.modelCode,
                     settings.coefficientA, settings.coefficientB, setup.threads, results.data(),
                     failure, setup.doseUnit, evaluate));
}

void evaluateAndReport(RunState& run, const RunSetup& setup, const PlacedEvaluation* placed) {
  const DoseTable& table = run.tables.doseTable;
  const RunSettings& settings = run.settings;
  writeReportHeader(run.report);
  std::vector<RealizationResult> results(
      static_cast<std::size_t>(std::min(table.realizations, batchRealizations)));
  ColumnEvaluation evaluate;
  ConvergenceSeries series;
  if (setup.convergenceSeries) {
    const std::vector<DoseColumn> all = realizationColumns(table, 1, table.realizations);
    series.levels = seriesLevelsOf(all.data(), all.size());
    series.figures.resize(all.size() * static_cast<std::size_t>(series.levels));
    evaluate = seriesEvaluation(settings.modelCode, settings.coefficientA, settings.coefficientB,
                                setup.doseUnit, series);
  }
  for (int32_t first = 1; first <= table.realizations; first += batchRealizations) {
    const int32_t count = std::min(batchRealizations, table.realizations - first + 1);
    const std::vector<DoseColumn> columns = realizationColumns(table, first, count);
    std::exception_ptr failure;
    const int32_t failedAt =
        evaluateBatch(run, setup, columns, first, evaluate, placed, results, failure);
    for (int32_t r = first; r < first + count; ++r) {
      if (r == failedAt) std::rethrow_exception(failure);
      const RealizationResult& result = results[static_cast<std::size_t>(r - first)];
      run.tables.redList[r - 1] = result.red;
      writeRealizationLine(run.report, result);
      if (setup.resultConsole != nullptr) writeResultLines(*setup.resultConsole, result);
    }
  }
  run.summary = summarizeRealizations(run.tables.redList, table.realizations);
  if (run.summary) writeSummaryBlock(run.report, *run.summary, settings.modelCode);
  if (setup.convergenceSeries) run.series = std::move(series);
}

// The curve against the doses read, refused on the line of B.
void refuseCurveOnDoses(const RunState& run, DoseUnit stored, const std::string& particlePath) {
  const RunSettings& settings = run.settings;
  const DoseTable& table = run.tables.doseTable;
  const std::string fault =
      curveFaultOnDoses(settings.modelCode, settings.coefficientA, settings.coefficientB,
                        realizationColumns(table, 1, table.realizations), stored, particlePath);
  if (!fault.empty())
    throw FatalError{FailureKind::InvalidSetting, run.inputPath, fault,
                     run.places.lines[coefficientBSetting]};
}

// The curve's check on one thread and what the set-up works out of the
// doses beside it on the others; the check's fault is raised once both end.
void checkCurveBesideTheWork(const RunState& run, const RunSetup& setup,
                             const std::string& particlePath) {
  const bool checked = setup.settingsChecked;
  const RunSettings& settings = run.settings;
  if (!setup.besideTheCurveCheck || !checked || setup.threads < 2 ||
      !curveChecksDoses(settings.modelCode, settings.coefficientB)) {
    if (checked) refuseCurveOnDoses(run, setup.doseUnit, particlePath);
    if (setup.besideTheCurveCheck) setup.besideTheCurveCheck(run, setup.threads);
    return;
  }
  std::exception_ptr fault;
  runTasks(2, 2, [&](std::size_t lane, int) {
    if (lane == 1) {
      setup.besideTheCurveCheck(run, setup.threads - 1);
      return;
    }
    try {
      refuseCurveOnDoses(run, setup.doseUnit, particlePath);
    } catch (...) {
      fault = std::current_exception();
    }
  });
  if (fault) std::rethrow_exception(fault);
}

}  // namespace

void readSettingsFile(const std::string& name, const RunSetup& setup, RunState& run) {
  run.inputFd = openSettingsFile(name, run.inputPath);
  LineSource inputSource;
  openLineSource(inputSource, run.inputFd, run.inputPath, false);
  startTextFile(inputSource);
  FreeFormReader inputReader;
  inputReader.source = &inputSource;
  const auto nameOf = [&](const std::string& given) {
    const std::string trimmed = trimmedName(given);
    return setup.namesBesideSettingsFile ? nameBeside(name, trimmed) : trimmed;
  };
  SettingsPlaces& places = run.places;
  try {
    readRunSettings(inputReader, setup.nameLength, run.settings, &places);
  } catch (...) {
    if (run.settings.valuesRead > 0) run.particleName = nameOf(run.settings.particleFileName);
    throw;
  }
  run.particleName = nameOf(run.settings.particleFileName);
  run.reportName = nameOf(run.settings.reportFileName);
  run.settingsRead = true;
  if (!setup.settingsChecked) {
    for (const Warning& warning : settingsWarnings(run.settings, places, name, run.inputPath))
      warn(run, setup, warning);
    return;
  }
  refuseImplausibleSettings(run.settings, places, run.inputPath);
}

void runOnSettings(const RunSetup& setup, RunState& run) {
  // Said at the run's start: a batch reads every settings file before its
  // first run.
  if (setup.settingsChecked) {
    const RunSettings& settings = run.settings;
    const std::string turning =
        turningPointText(settings.modelCode, settings.coefficientA, settings.coefficientB);
    if (!turning.empty())
      warn(run, setup, {turning, run.inputPath, run.places.lines[coefficientBSetting]});
  }
  createTables(run.settings, run.inputPath, run.tables, setup.nameTableAsked);
  if (setup.columns != nullptr && !setup.columns->weight.empty())
    createWeightTable(run.inputPath, run.tables);
  if (setup.columns != nullptr && !setup.columns->time.empty())
    createTimeTable(run.inputPath, run.tables);
  const int particleFd = os::openForReading(run.particleName);
  if (particleFd < 0) {
    if (setup.particleFileMustOpen) throw openFailure(-particleFd, fullPathOf(run.particleName));
    return;
  }
  run.particleFd = particleFd;
  run.particleState = stateOf(run.particleFd);
  run.report = openReportFile(run.reportName, setup.leaveNoNewReport);
  if (setup.checkReport) refuseOpenFileAsReport(run);
  if (setup.particleFileOpened) setup.particleFileOpened(run);
  LineSource particleSource;
  openLineSource(particleSource, run.particleFd, fullPathOf(run.particleName), false);
  DoseTable& table = run.tables.doseTable;
  // A pipe, a FIFO or a device has no state, and is read again by every run.
  const bool reusable = setup.keptRead != nullptr && run.particleState;
  // The realizations the read evaluates while it goes on.
  std::optional<PlacedEvaluation> placed;
  const ParticleRead read =
      reusable ? particleReadOf(*run.particleState, table, setup.columns) : ParticleRead{};
  if (reusable && takeKeptRead(*setup.keptRead, read, table, setup.progress, run.readingWarnings)) {
    run.particleRead = read;
  } else {
    if (setup.keptRead != nullptr) setup.keptRead->tables.reset();
    // The convergence's series gathers more than the result on the way,
    // from every realization's column at once: it evaluates after the read.
    if (!setup.convergenceSeries)
      placed.emplace(table, run.settings.modelCode, run.settings.coefficientA,
                     run.settings.coefficientB, setup.doseUnit);
    SampleFileReading reading;
    reading.columns = setup.columns;
    reading.doses = setup.doses;
    reading.nameless = setup.nameless;
    reading.recordsRequired = setup.settingsChecked;
    reading.parallel.threads = setup.threads;
    if (placed) reading.parallel.placed = &*placed;
    readSampleFile(particleSource, table, setup.progress, reading, run.readingWarnings);
    if (run.particleState && !stillAsOpened(run.particleFd, *run.particleState))
      throw changedWhileRead(fullPathOf(run.particleName));
    if (setup.columns != nullptr)
      refuseWeightlessRealizations(table, run.particleName, fullPathOf(run.particleName),
                                   *setup.columns);
    if (reusable) run.particleRead = read;
  }
  for (const Warning& warning : run.readingWarnings) warn(run, setup, warning);
  checkCurveBesideTheWork(run, setup, particleSource.path);
  if (setup.splitChecked)
    for (const Warning& warning : suspiciousSplitWarnings(table)) warn(run, setup, warning);
  try {
    evaluateAndReport(run, setup, placed ? &*placed : nullptr);
  } catch (const FatalError& error) {
    // The math stop's report is the lines before it.
    if (error.kind == FailureKind::MathError) finishReport(run.report);
    throw;
  }
  finishReport(run.report);
}

void runSettingsFile(const std::string& name, const RunSetup& setup, RunState& run) {
  readSettingsFile(name, setup, run);
  runOnSettings(setup, run);
}

void closeRunFiles(RunState& run) {
  for (int* fd : {&run.inputFd, &run.particleFd}) {
    if (*fd >= 0) (void)os::closeFile(*fd);
    *fd = -1;
  }
  abandonReport(run.report);
  if (run.report.fd < 0) return;
  const int error = os::closeFile(run.report.fd);
  run.report.fd = -1;
  if (error < 0 && run.report.straight)
    throw FatalError{FailureKind::WriteFailure, run.report.path, os::errorText(-error)};
}
