#include "run/batch.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/file_name.h"
#include "base/os.h"
#include "base/worker_threads.h"
#include "input/free_form_reader.h"
#include "output/batch_lines.h"
#include "output/red_figures.h"
#include "output/summary_table.h"
#include "run/batch_output.h"
#include "run/batch_outputs.h"
#include "run/batch_progress.h"
#include "run/command_line.h"
#include "run/file_plan.h"
#include "run/particle_file_hash.h"
#include "run/reading_threads.h"
#include "run/recorded_run.h"
#include "run/red_bias_plan.h"
#include "run/run_distribution.h"
#include "run/run_failure.h"
#include "run/settings_file_run.h"

namespace {

RedFigures figuresOf(const RunState& run) {
  const DoseTable& table = run.tables.doseTable;
  RedFigures figures;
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

// The row of a settings file's run, for the summary table and the report
// page; with `options` the reading's fields of a batch that reads by
// columns.
SummaryRow rowOf(const std::string& settings, const RunState& run,
                 const std::optional<RunFailure>& failure, const BatchOptions* options = nullptr) {
  SummaryRow row;
  row.settings = settings;
  row.settingsRead = run.settingsRead;
  if (run.settingsRead) {
    row.particleFile = trimmedName(run.settings.particleFileName);
    row.reportFile = trimmedName(run.settings.reportFileName);
    row.modelCode = run.settings.modelCode;
    row.coefficientA = run.settings.coefficientA;
    row.coefficientB = run.settings.coefficientB;
    row.particleCapacity = run.settings.particleCapacity;
    row.realizationCapacity = run.settings.realizationCapacity;
  }
  if (!failure) row.figures = figuresOf(run);
  row.status = failure ? failure->kind : "ok";
  if (options != nullptr) row.doseUnit = doseUnitText(options->doseUnit);
  if (options != nullptr && options->byColumns) {
    row.doseColumn = options->columns.dose;
    row.weightColumn = options->columns.weight;
    if (options->columns.split != SplitRule::Position) row.split = splitRuleText(options->columns);
  }
  return row;
}

// What a settings file gave before the first run: the batch reads them all
// first, since their names are what it must check before it writes.
struct PlannedRun {
  std::string inputPath;
  bool settingsRead = false;
  RunSettings settings;  // its names trimmed
  SettingsPlaces places;
  std::string particleName;
  std::string reportName;
  // The settings file could not be read: the run's failure, reported at the
  // run's turn as if the run had met it then.
  std::optional<RunFailure> failure;
};

std::vector<PlannedRun> readEverySettingsFile(const BatchOptions& options, const RunSetup& setup) {
  std::vector<PlannedRun> runs;
  for (const std::string& settings : options.settingsFiles) {
    RunState run;
    PlannedRun planned;
    planned.failure = failureOf([&] { readSettingsFile(settings, setup, run); });
    // Only the settings file is open, whose close loses nothing; only a
    // fault of the program itself can come of it.
    const std::optional<RunFailure> closing = failureOf([&] { closeRunFiles(run); });
    if (!planned.failure) planned.failure = closing;
    planned.inputPath = run.inputPath;
    planned.settingsRead = run.settingsRead;
    planned.settings = run.settings;
    planned.settings.particleFileName = trimmedName(run.settings.particleFileName);
    planned.settings.reportFileName = trimmedName(run.settings.reportFileName);
    planned.places = run.places;
    planned.particleName = run.particleName;
    planned.reportName = run.reportName;
    runs.push_back(std::move(planned));
  }
  return runs;
}

// Every file of the batch with its role. The order decides which of two
// clashing files a refusal names: the streams and the settings files
// first, then the batch's own outputs, then each run's particle file and
// report.
std::vector<PlannedFile> batchFiles(const BatchOptions& options,
                                    const std::vector<PlannedRun>& runs,
                                    const std::vector<std::unique_ptr<BatchOutput>>& outputs) {
  std::vector<PlannedFile> files;
  for (const FileRole stream : {FileRole::StandardOutput, FileRole::StandardError})
    files.push_back(
        plannedOpen(stream, stream == FileRole::StandardOutput ? 1 : 2, "", shownAs(stream)));
  const std::size_t firstSettings = files.size();
  for (const std::string& settings : options.settingsFiles)
    files.push_back(
        plannedByName(FileRole::Settings, settings, shownAs(FileRole::Settings, settings)));
  for (const auto& output : outputs)
    for (PlannedFile& file : output->plannedFiles()) files.push_back(std::move(file));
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

}  // namespace

ThreadChoice batchThreads(const BatchOptions& options) {
  if (options.threads == 0) return readingThreads();
  ThreadChoice threads;
  threads.threads = options.threads;
  return threads;
}

RunSetup batchRunSetup(RealizationProgress& progress, int threads) {
  RunSetup setup{progress};
  setup.particleFileMustOpen = true;
  setup.nameLength = static_cast<int32_t>(textWorkAreaLength);
  setup.namesBesideSettingsFile = true;
  setup.settingsChecked = true;
  setup.leaveNoNewReport = true;
  setup.nameTableAsked = false;
  setup.doses = ImpossibleDoses::Refused;
  setup.nameless = NamelessRecords::Whole;
  setup.splitChecked = true;
  setup.threads = threads;
  return setup;
}

int runBatch(const BatchOptions& options) {
  int status = 0;
  const auto failed = [&status](const RunFailure& failure) {
    writeToStandardError(failure.diagnostic);
    if (status == 0) status = failure.status;
  };

  const auto runs = static_cast<int32_t>(options.settingsFiles.size());
  BatchProgress progress(runs);
  RunSetup setup = batchRunSetup(progress, 1);
  setup.checkReport = false;  // the plan below checks every file at once
  setup.warned = [&progress](const Warning& warning) { progress.warn(warning); };
  const std::vector<PlannedRun> planned = readEverySettingsFile(options, setup);
  std::vector<std::string> particleFiles;
  particleFiles.reserve(planned.size());
  for (const PlannedRun& run : planned)
    particleFiles.push_back(run.settings.valuesRead > 0 ? run.particleName : "");
  const BiasPlan bias = planRedBias(options.biasAgainst, options.settingsFiles, particleFiles);
  if (!bias.fault.empty()) {
    writeToStandardError(usageErrorText(bias.fault));
    return usageErrorStatus;
  }
  // A batch that reads its doses in mJ/cm^2 says so in its tables.
  const bool study = options.doseUnit != DoseUnit::JoulePerSquareMetre;
  const std::vector<std::unique_ptr<BatchOutput>> outputs = chooseBatchOutputs(options, study);
  if (const auto failure = failureOf([&] {
        refuseClashes(batchFiles(options, planned, outputs));
        prepareOutputs(outputs);
      })) {
    failed(*failure);
    return status;
  }
  const ThreadChoice threads = batchThreads(options);
  std::vector<std::string> warnings;
  if (!threads.warning.empty()) {
    writeToStandardError(threads.warning);
    warnings.push_back(threads.warning.substr(0, threads.warning.find('\n')));
  }
  setup.threads = threads.threads;
  setup.doseUnit = options.doseUnit;
  setup.convergenceSeries = !options.convergence.empty();
  KeptRead keptRead;
  setup.keptRead = &keptRead;
  if (options.byColumns) setup.columns = &options.columns;
  const bool listed = anyNamesFiles(outputs);
  FileListing listing;
  if (listed)
    setup.particleFileOpened = [&listing](const RunState& run) {
      listing.opened(run.particleName, trimmedName(run.settings.particleFileName), run.particleFd,
                     run.particleState);
    };
  RunsPicture picture;
  picture.drawing.histograms.binsAsked = options.bins;
  picture.drawing.histograms.axis = options.axis;
  std::size_t warningsKept = 0;  // of the progress's warnings, those given to a run
  const bool drawn = anyDraws(outputs);
  // What the outputs show of a run's doses alone (every output that draws
  // it, the distribution table) and its residence times are worked out
  // while its curve is checked; what fails there is left to be worked out
  // again when asked, and raised then.
  const std::string* running = nullptr;  // the settings file of the run under way
  std::optional<RunDistribution> described;
  std::optional<std::vector<DoseDistribution>> residence;
  const bool describes = drawn || !options.distribution.empty();
  const bool timed = !options.residence.empty();
  if (describes || timed)
    setup.besideTheCurveCheck = [&](const RunState& run, int workers) {
      try {
        const CompletedRun doses = completedRunOf(*running, run, options.doseUnit);
        if (describes) described = describedDosesOf(doses, workers, drawn ? &picture : nullptr);
        if (timed && !doses.times.empty()) residence = timesDistribution(doses, workers);
      } catch (...) {
        described.reset();
        residence.reset();
      }
    };
  for (int32_t i = 0; i < runs; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const std::string& settings = options.settingsFiles[index];
    const PlannedRun& plan = planned[index];
    RunState run;
    run.inputPath = plan.inputPath;
    run.settingsRead = plan.settingsRead;
    run.settings = plan.settings;
    run.places = plan.places;
    run.particleName = plan.particleName;
    run.reportName = plan.reportName;
    running = &settings;
    described.reset();
    residence.reset();
    progress.startRun(i + 1, settings, run);
    listing.nextRun();
    std::optional<RunFailure> failure =
        plan.failure ? plan.failure : failureOf([&] { runOnSettings(setup, run); });
    // A hash is waited for, or stopped where the run failed; one that fails
    // fails the run, whose figures could not be tied to the file's bytes.
    if (auto hashFailure = failureOf([&] { listing.done(failure.has_value()); });
        hashFailure && !failure)
      failure = std::move(hashFailure);
    const std::optional<RunFailure> closing = failureOf([&] { closeRunFiles(run); });
    progress.clear();
    if (failure) failed(ofSettingsFile(*failure, settings));
    if (closing) {
      failed(ofSettingsFile(*closing, settings));
      if (!failure) failure = closing;
    }
    const SummaryRow row = rowOf(settings, run, failure, &options);
    std::function<CompletedRun()> completed;
    if (!failure)
      completed = [&] {
        CompletedRun done = completedRunOf(settings, run, options.doseUnit);
        if (described) done.described = &*described;
        if (residence) done.residence = &*residence;
        return done;
      };
    EndedRun ended(settings, row, failure, completed, nullptr, threads.threads,
                   drawn ? &picture : nullptr);
    ended.questions = &options;
    ended.index = index;
    ended.biasReference = bias.references[index];
    if (listed && run.settingsRead)
      ended.particleKey = listing.key().empty() ? fullPathOf(run.particleName) : listing.key();
    if (listed && !failure) ended.listedFile = listing.listed(row.figures->particles);
    // The warnings of the run's reading, for the results file.
    const std::vector<std::string>& given = progress.warnings();
    ended.warnings.assign(given.begin() + static_cast<std::ptrdiff_t>(warningsKept), given.end());
    warningsKept = given.size();
    if (const auto outputFailure = failureOf([&] {
          for (const auto& output : outputs) output->runEnded(ended);
        })) {
      failed(*outputFailure);
      return status;
    }
    if (run.particleRead) keepRead(keptRead, *run.particleRead, run.tables, run.readingWarnings);
  }
  for (const std::string& warning : progress.warnings()) warnings.push_back(warning);
  if (drawn) warnOfLinearAxis(options, picture.drawing, warnings);
  // The last read's tables are let go on another thread while the outputs
  // flush their files to the disk: no output reads them once the runs have
  // ended, and giving back their pages takes about as long as the flushes
  // wait.
  std::vector<RunFailure> finishing;
  std::exception_ptr escaped;
  runTasks(2, 2, [&](std::size_t lane, int) {
    if (lane == 1) {
      keptRead.tables.reset();
      return;
    }
    try {
      finishing = finishOutputs(outputs, FinishedBatch{warnings, picture.drawing, study});
    } catch (...) {
      escaped = std::current_exception();
    }
  });
  if (escaped) std::rethrow_exception(escaped);
  for (const RunFailure& failure : finishing) failed(failure);
  return status;
}

SummaryRow runSettingsFileAlone(const std::string& settings, int threads,
                                RealizationProgress& progress, RunState& run) {
  // The names as a batch reads and resolves them; with one run, its own
  // files and the standard streams are all its report may clash with.
  const RunSetup setup = batchRunSetup(progress, threads);
  try {
    runSettingsFile(settings, setup, run);
  } catch (...) {
    (void)failureOf([&] { closeRunFiles(run); });
    throw;
  }
  closeRunFiles(run);
  return rowOf(settings, run, std::nullopt);
}
