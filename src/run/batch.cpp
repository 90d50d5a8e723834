#include "run/batch.h"

#include <algorithm>
#include <cerrno>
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
#include "input/free_form_reader.h"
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
#include "run/file_plan.h"
#include "run/particle_file_hash.h"
#include "run/reading_threads.h"
#include "run/run_failure.h"
#include "run/results_file.h"
#include "run/settings_file_run.h"
#include "run/study_outputs.h"
#include "run/study_results.h"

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

// What a settings file gave before the first run: the batch reads them all
// first, since their names are what it must check before it writes.
struct PlannedRun {
  std::string inputPath;
  bool settingsRead = false;
  RunSettings settings;  // its names trimmed
  std::string particleName;
  std::string reportName;
  // The settings file could not be read: the run's failure, reported at the
  // run's turn as if the run had met it then.
  std::optional<RunFailure> failure;
};

std::vector<PlannedRun> readEverySettingsFile(const BatchOptions& options, const RunFace& face) {
  std::vector<PlannedRun> runs;
  for (const std::string& settings : options.settingsFiles) {
    SettingsFileRun run;
    PlannedRun planned;
    planned.failure = failureOf([&] { readSettingsFile(settings, face, run); });
    // Only the settings file is open, whose close loses nothing; only a
    // fault of the program itself can come of it.
    const std::optional<RunFailure> closing = failureOf([&] { closeRunFiles(run); });
    if (!planned.failure) planned.failure = closing;
    planned.inputPath = run.inputPath;
    planned.settingsRead = run.settingsRead;
    planned.settings = run.settings;
    planned.settings.particleFileName = trimmedName(run.settings.particleFileName);
    planned.settings.reportFileName = trimmedName(run.settings.reportFileName);
    planned.particleName = run.particleName;
    planned.reportName = run.reportName;
    runs.push_back(std::move(planned));
  }
  return runs;
}

// The reading's fields of every row of a batch that reads by columns, and
// the unit its doses were read in.
void noteReading(SummaryRow& row, const BatchOptions& options) {
  row.doseUnit = doseUnitText(options.doseUnit);
  row.doseColumn = options.columns.dose;
  row.weightColumn = options.columns.weight;
  if (options.columns.split != SplitRule::Position) row.split = splitRuleText(options.columns);
}

// Every file of the batch with its role. The order decides which of two
// clashing files a refusal names: the streams and the settings files
// first, then the batch's own outputs, then each run's particle file and
// report; an output given as "-" is standard output itself.
std::vector<PlannedFile> batchFiles(const BatchOptions& options,
                                    const std::vector<PlannedRun>& runs) {
  std::vector<PlannedFile> files;
  for (const FileRole stream : {FileRole::StandardOutput, FileRole::StandardError})
    files.push_back(
        plannedOpen(stream, stream == FileRole::StandardOutput ? 1 : 2, "", shownAs(stream)));
  const std::size_t firstSettings = files.size();
  for (const std::string& settings : options.settingsFiles)
    files.push_back(
        plannedByName(FileRole::Settings, settings, shownAs(FileRole::Settings, settings)));
  for (const auto& [name, role] : {std::pair{&options.summary, FileRole::SummaryTable},
                                   std::pair{&options.distribution, FileRole::DistributionTable},
                                   std::pair{&options.plot, FileRole::Picture},
                                   std::pair{&options.page, FileRole::ReportPage},
                                   std::pair{&options.json, FileRole::ResultsFile}})
    if (!name->empty() && *name != "-") files.push_back(plannedByName(role, *name, shownAs(role)));
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const PlannedRun& run = runs[r];
    const std::string& settings = options.settingsFiles[r];
    const os::FileIdentity owner = files[firstSettings + r].identity;
    const auto add = [&](FileRole role, const std::string& name, const std::string& given) {
      if (name.empty()) return;  // no file, and no clash: its open fails
      files.push_back(plannedByName(role, name, shownAs(role, given, settings)));
      files.back().owner = owner;
    };
    if (run.settings.valuesRead > 0)
      add(FileRole::Particle, run.particleName, run.settings.particleFileName);
    if (run.settingsRead) add(FileRole::Report, run.reportName, run.settings.reportFileName);
  }
  return files;
}

// The batch's own outputs: the tables are opened before the first run,
// given every run the moment it ends (with the run's tables still there to
// be read) and closed after the last run; the picture and the report page
// are drawn once, after the last run, and written whole then
// (replaceOutputFile), so that an interrupted or failed batch leaves an
// earlier picture or page as it was. Each raises FatalError for a failure
// of its own, which ends the batch.
struct BatchOutputs {
  bool runLines = false;  // the line per run on standard output
  bool tabled = false;
  SummaryTable table;
  OutputFile distribution;  // open when distributions.table
  std::string picture;      // its name; "" for none
  std::string page;         // the report page's name; "" for none
  DistributionOutputs distributions;
  // What the page shows beside the picture and the distribution rows.
  ReportPage shown;
  std::vector<std::string> hashedPaths;       // of the particle files on the page
  std::unique_ptr<ParticleFileHash> hashing;  // of the current run's particle file, if new
  PageParticleFile hashedFile;                // the current run's file as the page lists it
  bool study = false;   // the tables name the dose unit (--dose-unit mJ/cm2)
  std::string json;     // the results file's name; "" for none
  StudyResults results;  // what it will hold
  std::size_t warningsKept = 0;  // of the progress's warnings, those given to a run already
};

// Whether the batch hashes each particle file and keeps its identity: for
// the page, and for the results file, whose merge makes a page.
bool namesFiles(const BatchOutputs& outputs) {
  return !outputs.page.empty() || !outputs.json.empty();
}

// Every output is opened before any is emptied: one that cannot be opened
// ends the batch with the others as they were.
BatchOutputs openBatchOutputs(const BatchOptions& options) {
  BatchOutputs outputs;
  outputs.tabled = !options.summary.empty();
  outputs.study = options.doseUnit != DoseUnit::JoulePerSquareMetre;
  if (outputs.tabled) outputs.table = openSummaryTable(options.summary);
  outputs.distributions.table = !options.distribution.empty();
  outputs.distributions.study = outputs.study;
  if (outputs.distributions.table) outputs.distribution = openOutputFile(options.distribution);
  if (!options.plot.empty()) {
    refuseOutputWithoutFolder(options.plot);
    outputs.picture = options.plot;
  }
  refuseOutputWithoutFolder(options.json);
  outputs.json = options.json;
  if (!options.page.empty()) {
    refuseOutputWithoutFolder(options.page);
    outputs.page = options.page;
    outputs.distributions.page = true;
    outputs.shown.version = versionText();
    outputs.shown.version.pop_back();  // its line end
    outputs.shown.commandLine = commandLineText("uvred", options.arguments);
    outputs.shown.summary.header = summaryHeaderFields(options.byColumns, outputs.study);
  }
  // The results file keeps each file's histogram, as the picture counts it.
  outputs.distributions.picture =
      !options.plot.empty() || !options.page.empty() || !options.json.empty();
  if (outputs.tabled) startSummaryTable(outputs.table, options.byColumns, outputs.study);
  if (outputs.distributions.table) {
    startOutputFile(outputs.distribution);
    writeOutputFile(outputs.distribution, distributionHeader(outputs.study));
  }
  // Lines between the records of a table on standard output would spoil it.
  outputs.runLines = !options.quiet && !outputs.table.standardOutput &&
                     !outputs.distribution.standardOutput && options.plot != "-" &&
                     options.page != "-" && options.json != "-";
  outputs.results.version = versionText();
  outputs.results.version.pop_back();
  outputs.results.arguments = options.arguments;
  return outputs;
}

CompletedRun completedRunOf(const std::string& settings, const SettingsFileRun& run,
                            DoseUnit stored = DoseUnit::JoulePerSquareMetre) {
  CompletedRun completed;
  completed.stored = stored;
  completed.settings = settings;
  completed.particleName = trimmedName(run.settings.particleFileName);
  completed.particlePath = fullPathOf(run.particleName);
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
void takeForPage(BatchOutputs& outputs, const BatchOptions& options, const std::string& settings,
                 const SettingsFileRun& run, const std::optional<RunFailure>& failure,
                 bool newFile) {
  SummaryRow row = rowOf(settings, run, failure);
  noteReading(row, options);
  outputs.shown.summary.rows.push_back(summaryFields(row, options.byColumns, outputs.study));
  outputs.shown.runs.push_back(pageRunOf(settings, run, failure));
  if (!newFile) return;
  outputs.hashedFile.records = row.figures->particles;
  outputs.shown.files.push_back(outputs.hashedFile);
}

// The results file's share of a run: its row, settings and REDs, and the
// file it read with the distribution its doses gave (where described).
void takeForResults(BatchOutputs& outputs, const BatchOptions& options,
                    const std::string& settings, const SettingsFileRun& run,
                    const std::optional<RunFailure>& failure, bool newFile,
                    const std::optional<RunDoses>& doses,
                    const std::vector<std::string>& warnings) {
  StudyResults& results = outputs.results;
  StudyRun kept;
  kept.row = rowOf(settings, run, failure);
  noteReading(kept.row, options);
  kept.page = pageRunOf(settings, run, failure);
  kept.warnings = warnings;
  if (!failure) {
    const DoseTable& table = run.tables.doseTable;
    for (int32_t r = 1; r <= table.realizations; ++r) kept.counts.push_back(countOf(table, r));
    kept.reds.assign(run.tables.redList, run.tables.redList + table.realizations);
  }
  if (newFile) {
    StudyFile file;
    file.shown = outputs.hashedFile;
    file.shown.records = kept.row.figures->particles;
    file.stored = options.doseUnit;
    file.doseColumn = kept.row.doseColumn;
    file.weightColumn = kept.row.weightColumn;
    file.split = kept.row.split;
    results.files.push_back(std::move(file));
  }
  if (run.settingsRead) {
    const std::string path = fullPathOf(run.particleName);
    for (std::size_t f = results.files.size(); f-- > 0;)
      if (results.files[f].shown.path == path) {
        kept.file = f;
        break;
      }
  }
  if (kept.file && doses) keepRunDoses(results.files[*kept.file], *doses);
  results.runs.push_back(std::move(kept));
}

// Called when a run has opened its particle file: a file the page does not
// list yet is hashed beside the run's reading.
void startPageHash(BatchOutputs& outputs, const SettingsFileRun& run) {
  const std::string name = run.particleName;
  const std::string path = fullPathOf(name);
  if (std::find(outputs.hashedPaths.begin(), outputs.hashedPaths.end(), path) !=
      outputs.hashedPaths.end())
    return;
  outputs.hashedFile = PageParticleFile{};
  outputs.hashedFile.name = trimmedName(run.settings.particleFileName);
  outputs.hashedFile.path = path;
  outputs.hashedFile.size = os::fileSize(run.particleFd);
  outputs.hashedFile.modifiedKnown =
      os::modificationTime(run.particleFd, outputs.hashedFile.modified);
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

void writeRunOutputs(BatchOutputs& outputs, const BatchOptions& options,
                     const std::string& settings, const SettingsFileRun& run,
                     const std::optional<RunFailure>& failure,
                     const std::vector<std::string>& warnings) {
  if (outputs.tabled) {
    SummaryRow row = rowOf(settings, run, failure);
    noteReading(row, options);
    writeSummaryRow(outputs.table, row, options.byColumns, outputs.study);
  }
  // A particle file completed for the first time: the page lists it.
  const bool newFile = !failure && !outputs.hashedFile.sha256.empty();
  if (newFile) outputs.hashedPaths.push_back(outputs.hashedFile.path);
  if (!outputs.page.empty()) takeForPage(outputs, options, settings, run, failure, newFile);
  // A run that failed has no distribution: its table rows and its part of
  // the picture are left out.
  std::optional<RunDoses> doses;
  if (!failure && (outputs.distributions.table || outputs.distributions.picture)) {
    const CompletedRun completed = completedRunOf(settings, run, options.doseUnit);
    const DoseTable& table = run.tables.doseTable;
    std::vector<DoseColumn> columns;
    for (int32_t r = 1; r <= table.realizations; ++r)
      columns.push_back({dosesOf(table, r), countOf(table, r), weightsOf(table, r)});
    doses = describeRunDoses(outputs.distributions, completed, columns);
    const std::string rows = takeDescribedRun(outputs.distributions, completed, *doses);
    if (outputs.distributions.table) writeOutputFile(outputs.distribution, rows);
  }
  if (!outputs.json.empty())
    takeForResults(outputs, options, settings, run, failure, newFile, doses, warnings);
  if (outputs.runLines)
    writeToStandardOutput(failure ? failedRunLine(settings, failure->kind)
                                  : runLine(settings, figuresOf(run), run.settings.modelCode));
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
  if (!outputs.picture.empty())
    step(
        [&] { replaceOutputFile(outputs.picture, dosePictureSvg(outputs.distributions.drawing)); });
  if (!outputs.page.empty())
    step([&] { replaceOutputFile(outputs.page, pageOf(outputs, warnings)); });
  if (!outputs.json.empty())
    step([&] { replaceOutputFile(outputs.json, resultsJson(outputs.results)); });
  return failures;
}

}  // namespace

int runBatch(const BatchOptions& options) {
  int status = 0;
  const auto failed = [&status](const RunFailure& failure) {
    writeToStandardError(failure.diagnostic);
    if (status == 0) status = failure.status;
  };

  const auto runs = static_cast<int32_t>(options.settingsFiles.size());
  BatchProgress progress(runs);
  RunFace face{progress};
  face.particleFileMustOpen = true;
  face.checkReport = false;  // the plan below checks every file at once
  face.nameLength = static_cast<int32_t>(textWorkAreaLength);
  face.namesBesideSettingsFile = true;
  face.settingsChecked = true;
  const std::vector<PlannedRun> planned = readEverySettingsFile(options, face);
  BatchOutputs outputs;
  if (const auto failure = failureOf([&] {
        refuseClashes(batchFiles(options, planned));
        outputs = openBatchOutputs(options);
      })) {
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
  outputs.results.warnings = warnings;
  face.threads = threads.threads;
  face.doseUnit = options.doseUnit;
  KeptRead keptRead;
  face.keptRead = &keptRead;
  outputs.distributions.threads = threads.threads;
  if (options.byColumns) face.columns = &options.columns;
  if (namesFiles(outputs))
    face.particleFileOpened = [&outputs](const SettingsFileRun& run) {
      startPageHash(outputs, run);
    };
  for (int32_t i = 0; i < runs; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const std::string& settings = options.settingsFiles[index];
    const PlannedRun& plan = planned[index];
    SettingsFileRun run;
    run.inputPath = plan.inputPath;
    run.settingsRead = plan.settingsRead;
    run.settings = plan.settings;
    run.particleName = plan.particleName;
    run.reportName = plan.reportName;
    progress.startRun(i + 1, settings, run);
    std::optional<RunFailure> failure =
        plan.failure ? plan.failure : failureOf([&] { runOnSettings(face, run); });
    // A hash is waited for even when the run failed; one that fails fails
    // the run, whose figures the page could not tie to the file's bytes.
    if (auto hashFailure = failureOf([&] { finishPageHash(outputs); }); hashFailure && !failure)
      failure = std::move(hashFailure);
    const std::optional<RunFailure> closing = failureOf([&] { closeRunFiles(run); });
    progress.clear();
    if (failure) failed(ofSettingsFile(*failure, settings));
    if (closing) {
      failed(ofSettingsFile(*closing, settings));
      if (!failure) failure = closing;
    }
    // The warnings the run's reading gave, for the results file.
    const std::vector<std::string>& given = progress.warnings();
    const std::vector<std::string> runWarnings(
        given.begin() + static_cast<std::ptrdiff_t>(outputs.warningsKept), given.end());
    outputs.warningsKept = given.size();
    if (const auto outputFailure = failureOf(
            [&] { writeRunOutputs(outputs, options, settings, run, failure, runWarnings); })) {
      failed(*outputFailure);
      return status;
    }
    if (run.particleRead) keepRead(keptRead, *run.particleRead, run.tables);
  }
  for (const std::string& warning : progress.warnings()) warnings.push_back(warning);
  for (const RunFailure& failure : closeBatchOutputs(outputs, warnings)) failed(failure);
  return status;
}

SummaryRow runSettingsFileAlone(const std::string& settings, int threads,
                                RealizationProgress& progress, SettingsFileRun& run) {
  // The names as a batch reads and resolves them; with one run, its own
  // files and the standard streams are all its report may clash with.
  RunFace face{progress};
  face.particleFileMustOpen = true;
  face.nameLength = static_cast<int32_t>(textWorkAreaLength);
  face.namesBesideSettingsFile = true;
  face.settingsChecked = true;
  face.threads = threads;
  try {
    runSettingsFile(settings, face, run);
  } catch (...) {
    (void)failureOf([&] { closeRunFiles(run); });
    throw;
  }
  closeRunFiles(run);
  return rowOf(settings, run, std::nullopt);
}

CompletedRun completedRunOfAlone(const std::string& settings, const SettingsFileRun& run) {
  return completedRunOf(settings, run);
}
