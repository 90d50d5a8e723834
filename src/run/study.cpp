#include "run/study.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "dose/realization_result.h"
#include "dose/statistics.h"
#include "output/batch_lines.h"
#include "output/csv.h"
#include "output/report_file.h"
#include "output/report_page.h"
#include "run/batch.h"
#include "run/batch_outputs.h"
#include "run/batch_progress.h"
#include "run/file_plan.h"
#include "run/organisms_table.h"
#include "run/particle_file_hash.h"
#include "run/particle_file_state.h"
#include "run/particle_operands.h"
#include "run/particle_sample.h"
#include "run/placed_evaluation.h"
#include "run/reading_threads.h"
#include "run/recorded_run.h"
#include "run/results_file.h"
#include "run/run_failure.h"
#include "run/settings_check.h"
#include "run/study_results.h"

namespace {

// A report's name in the reports folder: the particle file's name without
// its extension, the organism, "_report.txt", as a settings file's report
// is named after it (ms2_report.txt).
std::string reportNameOf(const std::string& folder, const std::string& particleFile,
                         const std::string& organism) {
  std::string stem = partsOf(particleFile).leaf;
  if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.erase(dot);
  return nameBeside(folder + "/x", stem + "_" + organism + "_report.txt");
}

struct PlannedStudy {
  std::vector<Organism> organisms;
  std::vector<std::string> particleFiles;
  std::vector<std::vector<std::string>> reports;  // [file][organism], "" without --reports
};

std::vector<PlannedFile> studyFiles(const BatchOptions& options, const PlannedStudy& study,
                                    const std::vector<std::unique_ptr<BatchOutput>>& outputs) {
  std::vector<PlannedFile> files;
  for (const FileRole stream : {FileRole::StandardOutput, FileRole::StandardError})
    files.push_back(
        plannedOpen(stream, stream == FileRole::StandardOutput ? 1 : 2, "", shownAs(stream)));
  files.push_back(plannedByName(FileRole::OrganismsTable, options.organisms,
                                shownAs(FileRole::OrganismsTable, options.organisms)));
  const std::size_t firstParticle = files.size();
  for (const std::string& name : study.particleFiles)
    files.push_back(plannedByName(FileRole::Particle, name, shownAs(FileRole::Particle, name)));
  for (const auto& output : outputs)
    for (PlannedFile& file : output->plannedFiles()) files.push_back(std::move(file));
  for (std::size_t f = 0; f < study.reports.size(); ++f)
    for (std::size_t o = 0; o < study.reports[f].size(); ++o) {
      const std::string& report = study.reports[f][o];
      if (report.empty()) continue;
      files.push_back(
          plannedByName(FileRole::Report, report,
                        shownAs(FileRole::Report, report,
                                study.organisms[o].name + " on " + study.particleFiles[f])));
      files.back().owner = files[firstParticle + f].identity;
    }
  return files;
}

PlannedStudy planStudy(const BatchOptions& options) {
  PlannedStudy study;
  study.organisms = readOrganismsTable(options.organisms);
  study.particleFiles = particleFilesOf(options.settingsFiles);
  // The folder is not made here: a name mistyped would make a stray folder,
  // and a failed study would leave it behind.
  if (!options.reports.empty() && !os::isFolder(options.reports)) {
    const bool absent = os::identityOf(options.reports).kind == os::FileKind::Absent;
    throw FatalError(absent ? FailureKind::FileNotFound : FailureKind::CannotOpen,
                     fullPathOf(options.reports),
                     absent ? "the reports folder (--reports) does not exist: make it first"
                            : "--reports names a file, not a folder");
  }
  for (const std::string& file : study.particleFiles) {
    std::vector<std::string> reports;
    for (const Organism& organism : study.organisms)
      reports.push_back(options.reports.empty()
                            ? std::string()
                            : reportNameOf(options.reports, file, organism.name));
    study.reports.push_back(std::move(reports));
  }
  return study;
}

// The file as the results keep it, from a descriptor of its own opened
// before the read (and, for the page, hashed beside it).
StudyFile studyFileOf(const std::string& name, const BatchOptions& options) {
  StudyFile file;
  file.shown.name = name;
  file.shown.path = fullPathOf(name);
  file.stored = options.doseUnit;
  if (options.byColumns) {
    file.doseColumn = options.columns.dose;
    file.weightColumn = options.columns.weight;
    if (options.columns.split != SplitRule::Position) file.split = splitRuleText(options.columns);
  }
  return file;
}

// One organism's run on the file read: its realizations taken from those
// the read evaluated (`placed`, where given), the others evaluated on the
// study's threads, its report written where asked. Raises the math error
// stop (after the report's lines of the realizations before it) and the
// report's failures.
void evaluateOrganism(const Organism& organism, const std::vector<DoseColumn>& columns,
                      DoseUnit stored, int threads, const PlacedEvaluation* placed,
                      const std::string& reportName, StudyRun& run) {
  std::vector<RealizationResult> results(columns.size());
  std::exception_ptr failure;
  const std::size_t failedAt = takeOrEvaluate(
      placed, columns.data(), columns.size(), 1, organism.modelCode, organism.coefficientA,
      organism.coefficientB, threads, results.data(), failure, stored);
  // The report as a settings file's run writes it: put in place once
  // whole, and after the math stop with the lines before it.
  ReportFile report;
  const auto closeReport = [&report] {
    abandonReport(report);
    if (report.fd < 0) return;
    const int error = os::closeFile(report.fd);
    report.fd = -1;
    if (error < 0 && report.straight)
      throw FatalError{FailureKind::WriteFailure, report.path, os::errorText(-error)};
  };
  try {
    if (!reportName.empty()) {
      report = openReportFile(reportName, true);
      writeReportHeader(report);
    }
    for (std::size_t r = 0; r < columns.size(); ++r) {
      if (r == failedAt) {
        if (report.fd >= 0) finishReport(report);
        std::rethrow_exception(failure);
      }
      if (report.fd >= 0) writeRealizationLine(report, results[r]);
      run.counts.push_back(results[r].particleCount);
      run.reds.push_back(results[r].red);
    }
    RedFigures figures;
    figures.realizations = static_cast<int32_t>(run.reds.size());
    figures.minParticles = figures.maxParticles = run.counts.empty() ? 0 : run.counts[0];
    for (const int32_t count : run.counts) {
      figures.particles += count;
      figures.minParticles = std::min(figures.minParticles, count);
      figures.maxParticles = std::max(figures.maxParticles, count);
    }
    if (!run.reds.empty()) figures.firstRed = run.reds[0];
    try {
      figures.summary = summarizeRealizations(run.reds.data(), figures.realizations);
    } catch (const FatalError& error) {
      // The math stop's report is the lines before it, as a settings
      // file's run leaves it.
      if (error.kind == FailureKind::MathError && report.fd >= 0) finishReport(report);
      throw;
    }
    if (report.fd >= 0) {
      if (figures.summary) writeSummaryBlock(report, *figures.summary, organism.modelCode);
      finishReport(report);
    }
    closeReport();
    run.row.figures = figures;
  } catch (...) {
    (void)failureOf(closeReport);
    run.counts.clear();
    run.reds.clear();
    throw;
  }
}

StudyRun plannedRun(const Organism& organism, const StudyFile& file, const std::string& report,
                    const BatchOptions& options) {
  StudyRun run;
  SummaryRow& row = run.row;
  row.organism = organism.name;
  row.settingsRead = true;
  row.particleFile = file.shown.name;
  row.reportFile = report;
  row.modelCode = organism.modelCode;
  row.coefficientA = organism.coefficientA;
  row.coefficientB = organism.coefficientB;
  row.doseUnit = doseUnitText(options.doseUnit);
  row.doseColumn = file.doseColumn;
  row.weightColumn = file.weightColumn;
  row.split = file.split;
  return run;
}

// Whether the questions after the RED ask anything of the doses themselves.
bool asksOfDoses(const BatchOptions& options) {
  return !options.convergence.empty() || !options.below.empty() || !options.residence.empty();
}

// Whether any output asks for the doses' distribution.
bool describes(const BatchOptions& options) {
  return !options.distribution.empty() || !options.plot.empty() || !options.reportPage.empty() ||
         !options.json.empty();
}

// The file read into `sample`, with its identity, its hash where the
// outputs list files, and the warnings of a suspicious split (kept, not
// yet said: the caller's progress line may still be on the terminal).
void readStudyFile(const std::string& name, const BatchOptions& options, int threads, bool hashed,
                   RealizationProgress& progress, const PlacedFor& placedFor, StudyFile& file,
                   ParticleSample& sample) {
  const std::optional<ColumnReading> reading =
      options.byColumns ? std::optional<ColumnReading>(options.columns) : std::nullopt;
  const int fd = os::openForReading(name);
  if (fd < 0) throw openFailure(-fd, file.shown.path);
  file.shown.size = os::fileSize(fd);
  file.shown.modifiedKnown = os::modificationTime(fd, file.shown.modified);
  FileListing listing;
  try {
    if (hashed) listing.opened(name, name, fd, stateOf(fd));
    readParticleSample(name, threads, progress, sample, reading ? &*reading : nullptr, nullptr,
                       placedFor);
    listing.done();
  } catch (...) {
    (void)failureOf([&] { listing.done(true); });
    (void)os::closeFile(fd);
    throw;
  }
  (void)os::closeFile(fd);
  const std::vector<DoseColumn> columns = sampleColumns(sample);
  file.shown.records = sample.starts.back();
  if (const PageParticleFile* listed = listing.listed(file.shown.records)) file.shown = *listed;
  // The reading's warnings, a suspicious split among them, once for the
  // file's every organism.
  for (const Warning& warning : sample.warnings) {
    std::string line = batchWarningLine(name, warning);
    line.pop_back();
    file.warnings.push_back(line);
  }
}

// A warning line as the results keep it: without its line end.
std::vector<std::string> keptLines(const Warnings& warnings) {
  std::vector<std::string> lines;
  for (const Warning& warning : warnings) {
    lines.push_back(namelessWarningLine(warning));
    lines.back().pop_back();
  }
  return lines;
}

}  // namespace

FileStudy studyOfFile(const std::string& name, const std::vector<Organism>& organisms,
                      const std::vector<std::string>& reports, const BatchOptions& options,
                      int threads, const FileStudyNeeds& needs, RealizationProgress& progress) {
  FileStudy study;
  StudyResults& results = study.results;
  results.version = versionText();
  results.version.pop_back();
  results.arguments = options.arguments;
  // The study's own warnings, which each part of a study split over
  // machines holds alike and a merge says once.
  results.warnings = keptLines(organismWarnings(
      organisms, options.organisms.empty() ? std::string() : fullPathOf(options.organisms)));
  results.files.assign(1, studyFileOf(name, options));
  StudyFile& file = results.files[0];
  ParticleSample sample;
  // Every organism evaluated on each realization while the rest of the
  // file is still read, one task each, as a settings file's run is.
  std::vector<PlacedCurve> curves;
  curves.reserve(organisms.size());
  for (const Organism& organism : organisms)
    curves.push_back({organism.modelCode, organism.coefficientA, organism.coefficientB});
  std::unique_ptr<PlacedEvaluations> placed;
  const PlacedFor placedFor = [&](const DoseTable& table) {
    placed = std::make_unique<PlacedEvaluations>(table, curves, options.doseUnit);
    return placed.get();
  };
  try {
    readStudyFile(name, options, threads, needs.hashed, progress, placedFor, file, sample);
    study.readWarnings = sample.warnings;
  } catch (...) {
    study.readFailure = currentFailure();
    study.readError = std::current_exception();
  }
  const std::vector<DoseColumn> columns =
      study.readFailure ? std::vector<DoseColumn>() : sampleColumns(sample);
  // The mean dose that the curves of model 1 are weighed at, summed once.
  std::optional<DoseSum> doseSum;
  for (std::size_t o = 0; o < organisms.size(); ++o) {
    const Organism& organism = organisms[o];
    const std::string report = o < reports.size() ? reports[o] : std::string();
    StudyRun run = plannedRun(organism, file, report, options);
    run.file = 0;
    // The capacities a settings file would need for the file: the tables
    // were sized from it.
    for (std::size_t r = 0; r < columns.size(); ++r)
      run.row.particleCapacity =
          std::max(run.row.particleCapacity, columns[r].count + (r + 1 < columns.size() ? 1 : 0));
    run.row.realizationCapacity = static_cast<int32_t>(columns.size());
    std::optional<RunFailure> failure = study.readFailure;
    if (!failure)
      failure = failureOf([&] {
        // The curves a batch refuses on its doses (settings_check.h), named
        // by the organism of the table.
        if (curveChecksDoses(organism.modelCode, organism.coefficientB) && !doseSum)
          doseSum = doseSumOf(columns, options.doseUnit);
        if (const std::string fault = curveFaultOnDoses(
                organism.modelCode, organism.coefficientA, organism.coefficientB, columns,
                options.doseUnit, file.shown.path, doseSum ? &*doseSum : nullptr);
            !fault.empty())
          throw FatalError{FailureKind::InvalidSetting, fullPathOf(options.organisms),
                           "organism " + organism.name + ": " + fault};
        evaluateOrganism(organism, columns, options.doseUnit, threads,
                         placed ? &placed->of(o) : nullptr, report, run);
        const DoseUnit unit = *redUnitOf(organism.modelCode);
        if (needs.described && meansIn(file, unit).empty()) {
          CompletedRun completed;
          completed.settings = runLabel(run.row);
          completed.particleName = name;
          completed.particlePath = file.shown.path;
          completed.unit = unit;
          completed.columns = columns;
          completed.stored = options.doseUnit;
          // A picture of its own, so that the file's histogram is counted
          // once, with its first unit, on the bins and for the axis asked.
          RunsPicture alone;
          alone.drawing.histograms.binsAsked = needs.grids.binsAsked;
          alone.drawing.histograms.axis = needs.grids.axis;
          keepDistribution(
              file, distributionOfRun(completed, threads, file.histogram ? nullptr : &alone));
        }
      });
    run.row.status = failure ? failure->kind : "ok";
    if (failure) run.row.figures.reset();
    study.failures.push_back(failure && !study.readFailure ? failure : std::nullopt);
    results.runs.push_back(std::move(run));
  }
  // A file listed with its warnings is listed by its first completed run;
  // where none completed, its first run keeps them, so that its results say
  // them where the one batch said them.
  if (std::none_of(results.runs.begin(), results.runs.end(),
                   [](const StudyRun& run) { return run.row.status == "ok"; }) &&
      !results.runs.empty())
    results.runs.front().warnings = file.warnings;
  if (needs.doses && !study.readFailure)
    study.sample = std::make_shared<ParticleSample>(std::move(sample));
  return study;
}

int runStudy(const BatchOptions& options) {
  int status = 0;
  const auto failed = [&status](const RunFailure& failure) {
    writeToStandardError(failure.diagnostic);
    if (status == 0) status = failure.status;
  };
  const std::vector<std::unique_ptr<BatchOutput>> outputs = chooseBatchOutputs(options, true);
  PlannedStudy study;
  if (const auto failure = failureOf([&] { study = planStudy(options); })) {
    failed(*failure);
    return status;
  }
  // The organism each run's RED bias is taken against, on the same file.
  std::optional<std::size_t> biasOrganism;
  if (!options.biasAgainst.empty()) {
    std::string names;
    for (std::size_t o = 0; o < study.organisms.size(); ++o) {
      if (study.organisms[o].name == options.biasAgainst) biasOrganism = o;
      names += (names.empty() ? "" : ", ") + study.organisms[o].name;
    }
    if (!biasOrganism) {
      writeToStandardError(usageErrorText("option '--bias-against': '" + options.biasAgainst +
                                          "' is none of the organisms of " + options.organisms +
                                          " (" + names + ")"));
      return usageErrorStatus;
    }
  }
  if (const auto failure = failureOf([&] {
        refuseClashes(studyFiles(options, study, outputs));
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
  // Said once, before the first file is read, as a batch says a run's
  // settings' warnings before its read.
  for (const Warning& warning : organismWarnings(study.organisms, fullPathOf(options.organisms))) {
    const std::string line = namelessWarningLine(warning);
    writeToStandardError(line);
    warnings.push_back(line.substr(0, line.size() - 1));
  }
  RunsPicture picture;
  picture.drawing.histograms.binsAsked = options.bins;
  picture.drawing.histograms.axis = options.axis;
  RunsPicture* const drawn = anyDraws(outputs) ? &picture : nullptr;
  BatchProgress progress(static_cast<int32_t>(study.particleFiles.size()));
  FileStudyNeeds needs;
  needs.hashed = anyNamesFiles(outputs);
  needs.described = describes(options);
  needs.doses = asksOfDoses(options);
  needs.grids.binsAsked = options.bins;
  needs.grids.axis = options.axis;
  // One file's records at a time: the outputs keep what they need of them.
  for (std::size_t f = 0; f < study.particleFiles.size(); ++f) {
    const std::string& name = study.particleFiles[f];
    progress.startFile(static_cast<int32_t>(f + 1), name);
    const FileStudy one = studyOfFile(name, study.organisms, study.reports[f], options,
                                      threads.threads, needs, progress);
    progress.clear();
    if (one.readFailure) failed(ofSettingsFile(*one.readFailure, name));
    const std::vector<std::string>& read = one.results.files[0].warnings;
    for (const std::string& warning : read) writeToStandardError(warning + "\n");
    warnings.insert(warnings.end(), read.begin(), read.end());
    bool listed = false;
    const std::vector<DoseColumn> columns =
        one.sample ? sampleColumns(*one.sample) : std::vector<DoseColumn>();
    const std::vector<DoseColumn> times =
        one.sample ? sampleTimes(*one.sample) : std::vector<DoseColumn>();
    for (std::size_t r = 0; r < one.results.runs.size(); ++r) {
      if (one.failures[r])
        failed(ofSettingsFile(*one.failures[r], runLabel(one.results.runs[r].row)));
      const bool first = one.results.runs[r].row.status == "ok" && !listed;
      listed = listed || first;
      RecordedDoses doses;
      if (one.sample) doses.columns = &columns;
      if (one.sample) doses.times = &times;
      doses.stored = options.doseUnit;
      doses.questions = &options;
      doses.index = f * study.organisms.size() + r;
      if (biasOrganism) doses.biasReference = f * study.organisms.size() + *biasOrganism;
      doses.threads = threads.threads;
      if (const auto outputFailure =
              failureOf([&] { tellRecordedRun(outputs, one.results, r, first, drawn, &doses); })) {
        failed(*outputFailure);
        return status;
      }
    }
  }
  if (drawn != nullptr) warnOfLinearAxis(options, picture.drawing, warnings);
  for (const RunFailure& failure :
       finishOutputs(outputs, FinishedBatch{warnings, picture.drawing, true}))
    failed(failure);
  return status;
}
