#include "run/batch.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "output/batch_lines.h"
#include "output/run_figures.h"
#include "output/summary_table.h"
#include "run/batch_progress.h"
#include "run/run_failure.h"
#include "run/settings_run.h"

namespace {

RunFigures figuresOf(const SettingsRun& run) {
  const DoseTable& table = run.tables.doseTable;
  RunFigures figures;
  figures.realizations = table.realizations;
  figures.minParticles = countOf(table, 1);
  figures.maxParticles = countOf(table, 1);
  for (int32_t r = 1; r <= table.realizations; ++r) {
    const int32_t count = countOf(table, r);
    figures.particles += count;
    figures.minParticles = std::min(figures.minParticles, count);
    figures.maxParticles = std::max(figures.maxParticles, count);
  }
  figures.firstRed = run.tables.redList[0];
  figures.summary = run.summary;
  return figures;
}

SummaryRow rowOf(const std::string& settings, const SettingsRun& run,
                 const std::optional<RunFailure>& failure) {
  SummaryRow row;
  row.settings = settings;
  row.settingsRead = run.settingsRead;
  if (run.settingsRead) {
    row.particleFile = trimmedName(run.settings.particleFileName);
    row.reportFile = trimmedName(run.settings.reportFileName);
    row.modelCode = run.settings.modelCode;
    row.coefficientA = run.settings.coefficientA;
    row.coefficientB = run.settings.coefficientB;
  }
  if (!failure) row.figures = figuresOf(run);
  row.status = failure ? failure->kind : "ok";
  return row;
}

// An output named like one of the settings files would destroy it when it
// is emptied: each settings file that opens is compared with it first.
void refuseSettingsFileAsOutput(int fd, const std::string& path, const BatchOptions& options) {
  for (const std::string& settings : options.settingsFiles) {
    const int settingsFd = os::openForReading(settings);
    if (settingsFd < 0) continue;
    const bool same = os::sameFile(settingsFd, fd);
    (void)os::closeFile(settingsFd);  // only read: a failed close loses nothing
    if (same) throw FatalError{FailureKind::CannotOpen, path, "it is the settings file " + settings};
  }
}

void writeToStandardOutput(const std::string& text) {
  if (int error = os::writeAll(1, text.data(), text.size()); error < 0)
    throw FatalError{FailureKind::WriteFailure, "standard output", os::errorText(-error)};
}

// The batch's own outputs: each is opened before the first run, given every
// run the moment it ends (with the run's tables still there to be read) and
// closed after the last run. Each raises FatalError for a failure of its
// own, which ends the batch. A new output is a member here and a few lines
// in each of the four functions below.
struct BatchOutputs {
  bool runLines = false;  // the line per run on standard output
  bool tabled = false;
  SummaryTable table;
};

BatchOutputs openBatchOutputs(const BatchOptions& options) {
  BatchOutputs outputs;
  outputs.tabled = !options.summary.empty();
  if (outputs.tabled) {
    outputs.table = openSummaryTable(options.summary);
    if (!outputs.table.standardOutput)
      refuseSettingsFileAsOutput(outputs.table.fd, outputs.table.path, options);
    startSummaryTable(outputs.table);
  }
  // Lines between the records of a table on standard output would spoil it.
  outputs.runLines = !options.quiet && !outputs.table.standardOutput;
  return outputs;
}

// The open files that no run's report may be, since a report is cut.
std::vector<std::pair<int, std::string>> filesNoReportMayBe(const BatchOutputs& outputs) {
  std::vector<std::pair<int, std::string>> files;
  if (outputs.tabled && !outputs.table.standardOutput)
    files.emplace_back(outputs.table.fd, "it is the summary table");
  return files;
}

void writeRunOutputs(BatchOutputs& outputs, const std::string& settings, const SettingsRun& run,
                     const std::optional<RunFailure>& failure) {
  if (outputs.tabled) writeSummaryRow(outputs.table, rowOf(settings, run, failure));
  if (outputs.runLines)
    writeToStandardOutput(failure ? failedRunLine(settings, failure->kind)
                                  : runLine(settings, figuresOf(run), run.settings.modelCode));
}

void closeBatchOutputs(BatchOutputs& outputs) {
  if (outputs.tabled) closeSummaryTable(outputs.table);
}

}  // namespace

int runBatch(const BatchOptions& options) {
  int status = 0;
  const auto failed = [&status](const RunFailure& failure) {
    writeToStandardError(failure.diagnostic);
    if (status == 0) status = failure.status;
  };

  BatchOutputs outputs;
  if (const auto failure = failureOf([&] { outputs = openBatchOutputs(options); })) {
    failed(*failure);
    return status;
  }
  const auto runs = static_cast<int32_t>(options.settingsFiles.size());
  BatchProgress progress(runs);
  const RunFace face{progress, nullptr, true, filesNoReportMayBe(outputs)};
  for (int32_t i = 0; i < runs; ++i) {
    const std::string& settings = options.settingsFiles[static_cast<std::size_t>(i)];
    SettingsRun run;
    progress.startRun(i + 1, settings, run);
    std::optional<RunFailure> failure = failureOf([&] { runSettingsFile(settings, face, run); });
    const std::optional<RunFailure> closing = failureOf([&] { closeRunFiles(run); });
    progress.clear();
    if (failure) failed(*failure);
    if (closing) {
      failed(*closing);
      if (!failure) failure = closing;
    }
    if (const auto outputFailure =
            failureOf([&] { writeRunOutputs(outputs, settings, run, failure); })) {
      failed(*outputFailure);
      return status;
    }
  }
  if (const auto failure = failureOf([&] { closeBatchOutputs(outputs); })) failed(*failure);
  return status;
}
