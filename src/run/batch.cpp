#include "run/batch.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "output/batch_lines.h"
#include "output/csv.h"
#include "output/distribution_table.h"
#include "output/dose_picture.h"
#include "output/output_file.h"
#include "output/report_page.h"
#include "output/run_figures.h"
#include "output/summary_table.h"
#include "run/batch_progress.h"
#include "run/command_line.h"
#include "run/distribution_outputs.h"
#include "run/particle_file_hash.h"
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
// The picture and the report page are written once, after the last run, so
// their files are emptied only then: an interrupted batch leaves an earlier
// picture or page as it was. By then a run may have read its particle data
// from that very file, so each run's particle file is compared with them
// while the run still holds it open, and one that a run named but never
// opened is compared by its name at the end.
struct LateOutput {
  bool wanted = false;
  OutputFile file;             // open when wanted
  std::string isParticleFile;  // the name a run read this file by, if one did
};

struct BatchOutputs {
  bool runLines = false;  // the line per run on standard output
  bool tabled = false;
  SummaryTable table;
  OutputFile distribution;  // open when distributions.table
  LateOutput picture;
  LateOutput page;
  DistributionOutputs distributions;
  std::vector<std::string> unopenedParticleFiles;  // named by a run that never opened them
  // What the page shows beside the picture and the distribution rows.
  ReportPage shown;
  std::vector<std::string> hashedPaths;  // of the particle files on the page
  std::unique_ptr<ParticleFileHash> hashing;  // of the current run's particle file, if new
  PageParticleFile hashedFile;                // the current run's file as the page lists it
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
  outputs.picture.wanted = !options.plot.empty();
  if (outputs.picture.wanted)
    outputs.picture.file = openOutput(options.plot, options,
                                      {{&outputs.table, "it is the summary table"},
                                       {&outputs.distribution, "it is the distribution table"}});
  outputs.page.wanted = !options.page.empty();
  if (outputs.page.wanted)
    outputs.page.file = openOutput(options.page, options,
                                   {{&outputs.table, "it is the summary table"},
                                    {&outputs.distribution, "it is the distribution table"},
                                    {&outputs.picture.file, "it is the picture"}});
  outputs.distributions.picture = outputs.picture.wanted || outputs.page.wanted;
  outputs.distributions.page = outputs.page.wanted;
  if (outputs.page.wanted) {
    outputs.shown.version = versionText();
    outputs.shown.version.pop_back();  // its line end
    outputs.shown.commandLine = commandLineText("uvred", options.arguments);
    outputs.shown.summary.header = summaryHeaderFields();
  }
  if (outputs.tabled) startSummaryTable(outputs.table);
  if (outputs.distributions.table) {
    startOutputFile(outputs.distribution);
    writeOutputFile(outputs.distribution, distributionHeader());
  }
  // Lines between the records of a table on standard output would spoil it.
  outputs.runLines = !options.quiet && !outputs.table.standardOutput &&
                     !outputs.distribution.standardOutput &&
                     !outputs.picture.file.standardOutput && !outputs.page.file.standardOutput;
  return outputs;
}

// The open files that no run's report may be, since a report is cut.
std::vector<std::pair<int, std::string>> filesNoReportMayBe(const BatchOutputs& outputs) {
  std::vector<std::pair<int, std::string>> files;
  for (const auto& [file, what] : {std::pair{&outputs.table, "it is the summary table"},
                                   std::pair{&outputs.distribution, "it is the distribution table"},
                                   std::pair{&outputs.picture.file, "it is the picture"},
                                   std::pair{&outputs.page.file, "it is the report page"}})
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

PageRun pageRunOf(const std::string& settings, const SettingsFileRun& run,
                  const std::optional<RunFailure>& failure) {
  PageRun shown;
  shown.settings = settings;
  shown.settingsRead = run.settingsRead;
  if (run.settingsRead) {
    shown.particleFile = trimmedName(run.settings.particleFileName);
    shown.particleCapacity = run.settings.particleCapacity;
    shown.realizationCapacity = run.settings.realizationCapacity;
    shown.modelCode = static_cast<int32_t>(run.settings.modelCode);
    shown.coefficientA = shortestReal(run.settings.coefficientA);
    shown.coefficientB = shortestReal(run.settings.coefficientB);
    shown.reportFile = trimmedName(run.settings.reportFileName);
  }
  shown.status = failure ? failure->kind : "ok";
  return shown;
}

// The report page's share of a run: its row, its settings and, for a run
// that completed on a particle file not listed yet, that file.
void takeForPage(BatchOutputs& outputs, const std::string& settings, const SettingsFileRun& run,
                 const std::optional<RunFailure>& failure) {
  const SummaryRow row = rowOf(settings, run, failure);
  outputs.shown.summary.rows.push_back(summaryFields(row));
  outputs.shown.runs.push_back(pageRunOf(settings, run, failure));
  if (failure || outputs.hashedFile.sha256.empty()) return;
  outputs.hashedFile.records = row.figures->particles;
  outputs.hashedPaths.push_back(outputs.hashedFile.path);
  outputs.shown.files.push_back(outputs.hashedFile);
}

void writeRunOutputs(BatchOutputs& outputs, const std::string& settings, const SettingsFileRun& run,
                     const std::optional<RunFailure>& failure) {
  if (outputs.tabled) writeSummaryRow(outputs.table, rowOf(settings, run, failure));
  if (outputs.page.wanted) takeForPage(outputs, settings, run, failure);
  // A run that failed has no distribution: its table rows and its part of
  // the picture are left out.
  if (!failure && (outputs.distributions.table || outputs.distributions.picture ||
                   outputs.distributions.page)) {
    const std::string rows = takeCompletedRun(outputs.distributions, completedRunOf(settings, run));
    if (outputs.distributions.table) writeOutputFile(outputs.distribution, rows);
  }
  if (outputs.runLines)
    writeToStandardOutput(failure ? failedRunLine(settings, failure->kind)
                                  : runLine(settings, figuresOf(run), run.settings.modelCode));
}

// Called when a run has opened its particle file: a file the page does not
// list yet is hashed beside the run's reading.
void startPageHash(BatchOutputs& outputs, const SettingsFileRun& run) {
  const std::string name = trimmedName(run.settings.particleFileName);
  const std::string path = fullPathOf(name);
  if (std::find(outputs.hashedPaths.begin(), outputs.hashedPaths.end(), path) !=
      outputs.hashedPaths.end())
    return;
  outputs.hashedFile = PageParticleFile{};
  outputs.hashedFile.name = name;
  outputs.hashedFile.path = path;
  outputs.hashedFile.size = os::fileSize(run.particleFd);
  outputs.hashedFile.modifiedKnown = os::modificationTime(run.particleFd, outputs.hashedFile.modified);
  outputs.hashing = std::make_unique<ParticleFileHash>();
  startHashing(*outputs.hashing, name, path, run.particleFd);
}

// Waits for the hash of the run's particle file, if one was started.
void finishPageHash(BatchOutputs& outputs) {
  if (!outputs.hashing) {
    outputs.hashedFile = PageParticleFile{};
    return;
  }
  const std::unique_ptr<ParticleFileHash> hashing = std::move(outputs.hashing);
  outputs.hashedFile.sha256 = finishHashing(*hashing);
}

// Called while the run still holds its particle file open, if it got that
// far; asks the operating system nothing that can fail.
void noteParticleFile(BatchOutputs& outputs, const SettingsFileRun& run) {
  if (!run.settingsRead) return;
  const std::string particles = trimmedName(run.settings.particleFileName);
  for (LateOutput* late : {&outputs.picture, &outputs.page}) {
    const OutputFile& file = late->file;
    if (file.fd < 0 || file.standardOutput) continue;
    if (run.particleFd < 0) {
      if (std::find(outputs.unopenedParticleFiles.begin(), outputs.unopenedParticleFiles.end(),
                    particles) == outputs.unopenedParticleFiles.end())
        outputs.unopenedParticleFiles.push_back(particles);
    } else if (late->isParticleFile.empty() && os::sameFile(run.particleFd, file.fd)) {
      late->isParticleFile = particles;
    }
  }
}

// Empties the file and writes the bytes, unless a run read its particles
// from it.
void writeLateOutput(const BatchOutputs& outputs, LateOutput& late, const std::string& bytes) {
  OutputFile& file = late.file;
  std::string particles = late.isParticleFile;
  for (std::size_t i = 0; particles.empty() && i < outputs.unopenedParticleFiles.size(); ++i)
    if (os::sameFileAs(file.fd, outputs.unopenedParticleFiles[i]))
      particles = outputs.unopenedParticleFiles[i];
  if (!particles.empty())
    throw FatalError{FailureKind::CannotOpen, file.path, "it is the particle file " + particles};
  startOutputFile(file);
  writeOutputFile(file, bytes);
}

std::string pageOf(BatchOutputs& outputs, const std::vector<std::string>& warnings) {
  ReportPage& page = outputs.shown;
  page.pictureSvg = dosePictureSvg(outputs.distributions.drawing);
  page.distribution.header = distributionHeaderFields();
  page.distribution.rows = std::move(outputs.distributions.pageRows);
  if (outputs.distributions.pageRowsLeftOut)
    page.distributionNote = "Runs of more than " + std::to_string(mostPageRealizationRows) +
                            " realizations show only their row of all particles here; the "
                            "distribution table (--distribution) holds every realization's row.";
  page.warnings = warnings;
  return reportPageHtml(page);
}

// Each output is finished even when another fails: the failures, in order.
std::vector<RunFailure> closeBatchOutputs(BatchOutputs& outputs,
                                          const std::vector<std::string>& warnings) {
  std::vector<RunFailure> failures;
  const auto step = [&failures](auto&& action) {
    if (auto failure = failureOf(action)) failures.push_back(std::move(*failure));
  };
  if (outputs.tabled) step([&] { closeSummaryTable(outputs.table); });
  if (outputs.distributions.table) step([&] { closeOutputFile(outputs.distribution); });
  if (outputs.picture.wanted) {
    step([&] {
      writeLateOutput(outputs, outputs.picture, dosePictureSvg(outputs.distributions.drawing));
    });
    step([&] { closeOutputFile(outputs.picture.file); });
  }
  if (outputs.page.wanted) {
    step([&] { writeLateOutput(outputs, outputs.page, pageOf(outputs, warnings)); });
    step([&] { closeOutputFile(outputs.page.file); });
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
  std::vector<std::string> warnings;
  if (!threads.warning.empty())
    warnings.push_back(threads.warning.substr(0, threads.warning.find('\n')));
  const auto runs = static_cast<int32_t>(options.settingsFiles.size());
  BatchProgress progress(runs);
  RunFace face{progress};
  face.particleFileMustOpen = true;
  face.notReports = filesNoReportMayBe(outputs);
  face.notReportSettingsFiles = options.settingsFiles;
  face.threads = threads.threads;
  if (outputs.page.wanted)
    face.particleFileOpened = [&outputs](const SettingsFileRun& run) { startPageHash(outputs, run); };
  for (int32_t i = 0; i < runs; ++i) {
    const std::string& settings = options.settingsFiles[static_cast<std::size_t>(i)];
    SettingsFileRun run;
    progress.startRun(i + 1, settings, run);
    std::optional<RunFailure> failure = failureOf([&] { runSettingsFile(settings, face, run); });
    // A hash is waited for even when the run failed; one that fails fails
    // the run, whose figures the page could not tie to the file's bytes.
    if (auto hashFailure = failureOf([&] { finishPageHash(outputs); }); hashFailure && !failure)
      failure = std::move(hashFailure);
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
  }
  for (const std::string& warning : progress.warnings()) warnings.push_back(warning);
  for (const RunFailure& failure : closeBatchOutputs(outputs, warnings)) failed(failure);
  return status;
}
