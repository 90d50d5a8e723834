#include "run/batch.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "output/batch_lines.h"
#include "output/distribution_table.h"
#include "output/dose_picture.h"
#include "output/output_file.h"
#include "output/run_figures.h"
#include "output/summary_table.h"
#include "run/batch_progress.h"
#include "run/distribution_outputs.h"
#include "run/reading_threads.h"
#include "run/run_failure.h"
#include "run/settings_file_run.h"

namespace {

RunFigures figuresOf(const SettingsFileRun& run) {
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

SummaryRow rowOf(const std::string& settings, const SettingsFileRun& run,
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
// is emptied: each settings file is compared with it first.
void refuseSettingsFileAsOutput(int fd, const std::string& path, const BatchOptions& options) {
  for (const std::string& settings : options.settingsFiles)
    if (os::sameFileAs(fd, settings))
      throw FatalError{FailureKind::CannotOpen, path, "it is the settings file " + settings};
}

// The batch's own outputs: each is opened before the first run, given every
// run the moment it ends (with the run's tables still there to be read) and
// closed after the last run. Each raises FatalError for a failure of its
// own, which ends the batch. A new output is a member here and a few lines
// in each of the four functions below.
//
// The picture is drawn once, after the last run, so its file is emptied only
// then: an interrupted batch leaves an earlier picture as it was. By then a
// run may have read its particle data from that very file, so each run's
// particle file is compared with it while the run still holds it open, and
// one that a run named but never opened is compared by its name at the end.
struct BatchOutputs {
  bool runLines = false;  // the line per run on standard output
  bool tabled = false;
  SummaryTable table;
  OutputFile distribution;  // open when distributions.table
  OutputFile picture;       // open when distributions.picture
  DistributionOutputs distributions;
  std::string pictureIsParticleFile;  // the name a run read the picture's file by, if one did
  std::vector<std::string> unopenedParticleFiles;  // named by a run that never opened them
};

// Opens an output other than the summary table; none of the outputs may be
// another, nor a settings file.
OutputFile openOutput(const std::string& name, const BatchOptions& options,
                      const std::vector<std::pair<const OutputFile*, const char*>>& opened) {
  OutputFile file = openOutputFile(name);
  if (file.standardOutput) return file;
  refuseSettingsFileAsOutput(file.fd, file.path, options);
  for (const auto& [other, what] : opened)
    if (other->fd >= 0 && !other->standardOutput && os::sameFile(file.fd, other->fd))
      throw FatalError{FailureKind::CannotOpen, file.path, what};
  return file;
}

// Every output is opened and checked before any is emptied: one that is
// refused ends the batch with the others as they were.
BatchOutputs openBatchOutputs(const BatchOptions& options) {
  BatchOutputs outputs;
  outputs.tabled = !options.summary.empty();
  if (outputs.tabled) {
    outputs.table = openSummaryTable(options.summary);
    if (!outputs.table.standardOutput)
      refuseSettingsFileAsOutput(outputs.table.fd, outputs.table.path, options);
  }
  outputs.distributions.table = !options.distribution.empty();
  if (outputs.distributions.table)
    outputs.distribution = openOutput(options.distribution, options,
                                      {{&outputs.table, "it is the summary table"}});
  outputs.distributions.picture = !options.plot.empty();
  if (outputs.distributions.picture)
    outputs.picture = openOutput(options.plot, options,
                                 {{&outputs.table, "it is the summary table"},
                                  {&outputs.distribution, "it is the distribution table"}});
  if (outputs.tabled) startSummaryTable(outputs.table);
  if (outputs.distributions.table) {
    startOutputFile(outputs.distribution);
    writeOutputFile(outputs.distribution, distributionHeader());
  }
  // Lines between the records of a table on standard output would spoil it.
  outputs.runLines = !options.quiet && !outputs.table.standardOutput &&
                     !outputs.distribution.standardOutput && !outputs.picture.standardOutput;
  return outputs;
}

// The open files that no run's report may be, since a report is cut.
std::vector<std::pair<int, std::string>> filesNoReportMayBe(const BatchOutputs& outputs) {
  std::vector<std::pair<int, std::string>> files;
  for (const auto& [file, what] : {std::pair{&outputs.table, "it is the summary table"},
                                   std::pair{&outputs.distribution, "it is the distribution table"},
                                   std::pair{&outputs.picture, "it is the picture"}})
    if (file->fd >= 0 && !file->standardOutput) files.emplace_back(file->fd, what);
  return files;
}

CompletedRun completedRunOf(const std::string& settings, const SettingsFileRun& run) {
  CompletedRun completed;
  completed.settings = settings;
  completed.particleName = trimmedName(run.settings.particleFileName);
  completed.particlePath = fullPathOf(completed.particleName);
  completed.modelCode = run.settings.modelCode;
  completed.table = &run.tables.doseTable;
  completed.redList = run.tables.redList;
  completed.summary = run.summary;
  return completed;
}

void writeRunOutputs(BatchOutputs& outputs, const std::string& settings,
                     const SettingsFileRun& run, const std::optional<RunFailure>& failure) {
  if (outputs.tabled) writeSummaryRow(outputs.table, rowOf(settings, run, failure));
  // A run that failed has no distribution: its table rows and its part of
  // the picture are left out.
  if (!failure && (outputs.distributions.table || outputs.distributions.picture)) {
    const std::string rows = takeCompletedRun(outputs.distributions, completedRunOf(settings, run));
    if (outputs.distributions.table) writeOutputFile(outputs.distribution, rows);
  }
  if (outputs.runLines)
    writeToStandardOutput(failure ? failedRunLine(settings, failure->kind)
                                  : runLine(settings, figuresOf(run), run.settings.modelCode));
}

// Called while the run still holds its particle file open, if it got that
// far; asks the operating system nothing that can fail.
void noteParticleFile(BatchOutputs& outputs, const SettingsFileRun& run) {
  const OutputFile& picture = outputs.picture;
  if (picture.fd < 0 || picture.standardOutput || !run.settingsRead) return;
  const std::string particles = trimmedName(run.settings.particleFileName);
  if (run.particleFd < 0) {
    if (std::find(outputs.unopenedParticleFiles.begin(), outputs.unopenedParticleFiles.end(),
                  particles) == outputs.unopenedParticleFiles.end())
      outputs.unopenedParticleFiles.push_back(particles);
  } else if (outputs.pictureIsParticleFile.empty() && os::sameFile(run.particleFd, picture.fd)) {
    outputs.pictureIsParticleFile = particles;
  }
}

void writePicture(BatchOutputs& outputs) {
  OutputFile& picture = outputs.picture;
  std::string particles = outputs.pictureIsParticleFile;
  for (std::size_t i = 0; particles.empty() && i < outputs.unopenedParticleFiles.size(); ++i)
    if (os::sameFileAs(picture.fd, outputs.unopenedParticleFiles[i]))
      particles = outputs.unopenedParticleFiles[i];
  if (!particles.empty())
    throw FatalError{FailureKind::CannotOpen, picture.path, "it is the particle file " + particles};
  const std::string svg = dosePictureSvg(outputs.distributions.drawing);
  startOutputFile(picture);
  writeOutputFile(picture, svg);
}

// Each output is finished even when another fails: the failures, in order.
std::vector<RunFailure> closeBatchOutputs(BatchOutputs& outputs) {
  std::vector<RunFailure> failures;
  const auto step = [&failures](auto&& action) {
    if (auto failure = failureOf(action)) failures.push_back(std::move(*failure));
  };
  if (outputs.tabled) step([&] { closeSummaryTable(outputs.table); });
  if (outputs.distributions.table) step([&] { closeOutputFile(outputs.distribution); });
  if (outputs.distributions.picture) {
    step([&] { writePicture(outputs); });
    step([&] { closeOutputFile(outputs.picture); });
  }
  return failures;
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
  ThreadChoice threads;
  threads.threads = options.threads;
  if (threads.threads == 0) threads = readingThreads();
  if (!threads.warning.empty()) writeToStandardError(threads.warning);
  const auto runs = static_cast<int32_t>(options.settingsFiles.size());
  BatchProgress progress(runs);
  RunFace face{progress};
  face.particleFileMustOpen = true;
  face.notReports = filesNoReportMayBe(outputs);
  face.notReportSettingsFiles = options.settingsFiles;
  face.threads = threads.threads;
  KeptRead keptRead;
  face.keptRead = &keptRead;
  outputs.distributions.threads = threads.threads;
  for (int32_t i = 0; i < runs; ++i) {
    const std::string& settings = options.settingsFiles[static_cast<std::size_t>(i)];
    SettingsFileRun run;
    progress.startRun(i + 1, settings, run);
    std::optional<RunFailure> failure = failureOf([&] { runSettingsFile(settings, face, run); });
    noteParticleFile(outputs, run);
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
    if (run.particleRead) keepRead(keptRead, *run.particleRead, run.tables);
  }
  for (const RunFailure& failure : closeBatchOutputs(outputs)) failed(failure);
  return status;
}
