#include "run/settings_file_run.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <vector>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "dose/realization_result.h"
#include "input/free_form_reader.h"
#include "input/line_source.h"
#include "output/console_lines.h"
#include "particles/particle_file_reader.h"
#include "run/file_plan.h"
#include "run/reading_threads.h"
#include "run/settings_check.h"

namespace {

int openSettingsFile(const std::string& name, std::string& path) {
  path = fullPathOf(name);
  const int fd = os::openForReading(name);
  if (fd < 0) throw openFailure(-fd, path);
  return fd;
}

// The report is cut after its header: were it one of the files being read,
// or a standard stream, the run would destroy it. The dialogue has always
// called its settings file the input file.
void refuseOpenFileAsReport(const SettingsFileRun& run) {
  refuseClashes(
      {plannedOpen(FileRole::StandardOutput, 1, "", shownAs(FileRole::StandardOutput)),
       plannedOpen(FileRole::StandardError, 2, "", shownAs(FileRole::StandardError)),
       plannedOpen(FileRole::Particle, run.particleFd, run.particleName,
                   shownAs(FileRole::Particle)),
       plannedOpen(FileRole::Settings, run.inputFd, run.inputPath, "the input file"),
       plannedOpen(FileRole::Report, run.report.fd, run.reportName, shownAs(FileRole::Report))});
}

// Realizations are evaluated a batch at a time on up to the face's threads
// (evaluateRealizations) and written in order; the first realization whose
// evaluation fails (a math error) stops the run after the lines of those
// before it, as evaluating them one by one would.
constexpr int32_t batchRealizations = 1024;

void evaluateAndReport(SettingsFileRun& run, const RunFace& face) {
  const DoseTable& table = run.tables.doseTable;
  const RunSettings& settings = run.settings;
  writeReportHeader(run.report);
  std::vector<RealizationResult> results(
      static_cast<std::size_t>(std::min(table.realizations, batchRealizations)));
  for (int32_t first = 1; first <= table.realizations; first += batchRealizations) {
    const int32_t count = std::min(batchRealizations, table.realizations - first + 1);
    std::vector<DoseColumn> columns;
    for (int32_t r = first; r < first + count; ++r)
      columns.push_back({dosesOf(table, r), countOf(table, r), weightsOf(table, r)});
    std::exception_ptr failure;
    const int32_t failedAt = first + static_cast<int32_t>(evaluateRealizations(
                                         columns.data(), columns.size(), first, settings.modelCode,
                                         settings.coefficientA, settings.coefficientB, face.threads,
                                         results.data(), failure, face.doseUnit));
    for (int32_t r = first; r < first + count; ++r) {
      if (r == failedAt) std::rethrow_exception(failure);
      const RealizationResult& result = results[static_cast<std::size_t>(r - first)];
      run.tables.redList[r - 1] = result.red;
      writeRealizationLine(run.report, result);
      if (face.resultConsole != nullptr) writeResultLines(*face.resultConsole, result);
    }
  }
  run.summary = summarizeRealizations(run.tables.redList, table.realizations);
  if (run.summary) writeSummaryBlock(run.report, *run.summary, settings.modelCode);
}

}  // namespace

void readSettingsFile(const std::string& name, const RunFace& face, SettingsFileRun& run) {
  run.inputFd = openSettingsFile(name, run.inputPath);
  LineSource inputSource;
  openLineSource(inputSource, run.inputFd, run.inputPath, false);
  startTextFile(inputSource);
  FreeFormReader inputReader;
  inputReader.source = &inputSource;
  const auto nameOf = [&](const std::string& given) {
    const std::string trimmed = trimmedName(given);
    return face.namesBesideSettingsFile ? nameBeside(name, trimmed) : trimmed;
  };
  SettingsPlaces places;
  try {
    readRunSettings(inputReader, face.nameLength, run.settings, &places);
  } catch (...) {
    if (run.settings.valuesRead > 0) run.particleName = nameOf(run.settings.particleFileName);
    throw;
  }
  run.particleName = nameOf(run.settings.particleFileName);
  run.reportName = nameOf(run.settings.reportFileName);
  run.settingsRead = true;
  if (face.settingsChecked) refuseImplausibleSettings(run.settings, places, run.inputPath);
}

void runOnSettings(const RunFace& face, SettingsFileRun& run) {
  createTables(run.settings, run.inputPath, run.tables);
  if (face.columns != nullptr && !face.columns->weight.empty())
    createWeightTable(run.inputPath, run.tables);
  const int particleFd = os::openForReading(run.particleName);
  if (particleFd < 0) {
    if (face.particleFileMustOpen) throw openFailure(-particleFd, fullPathOf(run.particleName));
    return;
  }
  run.particleFd = particleFd;
  run.report = openReportFile(run.reportName);
  if (face.checkReport) refuseOpenFileAsReport(run);
  if (face.particleFileOpened) face.particleFileOpened(run);
  LineSource particleSource;
  openLineSource(particleSource, run.particleFd, fullPathOf(run.particleName), false);
  DoseTable& table = run.tables.doseTable;
  ParticleRead read;
  const bool reusable =
      face.keptRead != nullptr && particleReadOf(run.particleFd, table, read, face.columns);
  if (reusable && takeKeptRead(*face.keptRead, read, table, face.progress)) {
    run.particleRead = read;
  } else {
    if (face.keptRead != nullptr) face.keptRead->tables.reset();
    ParallelReading parallel;
    parallel.threads = face.threads;
    if (face.columns != nullptr)
      readColumnFile(particleSource, table, face.progress, *face.columns, parallel);
    else
      readParticleFile(particleSource, table, face.progress, parallel);
    // Kept only when the file is still as it was when it was opened.
    ParticleRead after;
    if (reusable && particleReadOf(run.particleFd, table, after, face.columns) && after == read)
      run.particleRead = read;
  }
  evaluateAndReport(run, face);
}

void runSettingsFile(const std::string& name, const RunFace& face, SettingsFileRun& run) {
  readSettingsFile(name, face, run);
  runOnSettings(face, run);
}

void closeRunFiles(SettingsFileRun& run) {
  for (int* fd : {&run.inputFd, &run.particleFd}) {
    if (*fd >= 0) (void)os::closeFile(*fd);
    *fd = -1;
  }
  if (run.report.fd < 0) return;
  const int error = os::closeFile(run.report.fd);
  run.report.fd = -1;
  if (error < 0 && run.report.writeRefused == 0)
    throw FatalError{FailureKind::WriteFailure, run.report.path, os::errorText(-error)};
}
