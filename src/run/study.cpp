#include "run/study.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "dose/realization_result.h"
#include "dose/statistics.h"
#include "output/csv.h"
#include "output/report_file.h"
#include "output/report_page.h"
#include "run/batch_progress.h"
#include "run/file_plan.h"
#include "run/organisms_table.h"
#include "run/particle_file_hash.h"
#include "run/particle_operands.h"
#include "run/particle_sample.h"
#include "run/reading_threads.h"
#include "run/results_file.h"
#include "run/run_failure.h"
#include "run/study_outputs.h"

namespace {

// Nothing is shown while a study's file is read: its progress is the
// file's, not a run's (a progress line per file is for later).
class QuietProgress final : public RealizationProgress {
 public:
  void realizationClosed(int32_t, int32_t, bool) override {}
  void particleBytesRead(int64_t) override {}
};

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

std::vector<PlannedFile> studyFiles(const BatchOptions& options, const PlannedStudy& study) {
  std::vector<PlannedFile> files;
  for (const FileRole stream : {FileRole::StandardOutput, FileRole::StandardError})
    files.push_back(
        plannedOpen(stream, stream == FileRole::StandardOutput ? 1 : 2, "", shownAs(stream)));
  files.push_back(plannedByName(FileRole::OrganismsTable, options.organisms,
                                shownAs(FileRole::OrganismsTable, options.organisms)));
  const std::size_t firstParticle = files.size();
  for (const std::string& name : study.particleFiles)
    files.push_back(plannedByName(FileRole::Particle, name, shownAs(FileRole::Particle, name)));
  for (const auto& [name, role] :
       {std::pair{&options.summary, FileRole::SummaryTable},
        std::pair{&options.distribution, FileRole::DistributionTable},
        std::pair{&options.plot, FileRole::Picture}, std::pair{&options.page, FileRole::ReportPage},
        std::pair{&options.json, FileRole::ResultsFile}})
    if (!name->empty() && *name != "-") files.push_back(plannedByName(role, *name, shownAs(role)));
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
  if (!options.reports.empty() && !os::isFolder(options.reports))
    throw openFailure(ENOTDIR, fullPathOf(options.reports));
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

// One organism's run on the file read: its realizations evaluated on the
// study's threads, its report written where asked. Raises the math error
// stop (after the report's lines of the realizations before it) and the
// report's failures.
void evaluateOrganism(const Organism& organism, const std::vector<DoseColumn>& columns,
                      DoseUnit stored, int threads, const std::string& reportName, StudyRun& run) {
  std::vector<RealizationResult> results(columns.size());
  std::exception_ptr failure;
  const std::size_t failedAt = evaluateRealizations(
      columns.data(), columns.size(), 1, organism.modelCode, organism.coefficientA,
      organism.coefficientB, threads, results.data(), failure, stored);
  ReportFile report;
  const auto closeReport = [&report] {
    if (report.fd < 0) return;
    const int error = os::closeFile(report.fd);
    report.fd = -1;
    if (error < 0 && report.writeRefused == 0)
      throw FatalError{FailureKind::WriteFailure, report.path, os::errorText(-error)};
  };
  try {
    if (!reportName.empty()) {
      report = openReportFile(reportName);
      writeReportHeader(report);
    }
    for (std::size_t r = 0; r < columns.size(); ++r) {
      if (r == failedAt) std::rethrow_exception(failure);
      if (report.fd >= 0) writeRealizationLine(report, results[r]);
      run.counts.push_back(results[r].particleCount);
      run.reds.push_back(results[r].red);
    }
    RunFigures figures;
    figures.realizations = static_cast<int32_t>(run.reds.size());
    figures.minParticles = figures.maxParticles = run.counts.empty() ? 0 : run.counts[0];
    for (const int32_t count : run.counts) {
      figures.particles += count;
      figures.minParticles = std::min(figures.minParticles, count);
      figures.maxParticles = std::max(figures.maxParticles, count);
    }
    if (!run.reds.empty()) figures.firstRed = run.reds[0];
    figures.summary = summarizeRealizations(run.reds.data(), figures.realizations);
    if (figures.summary && report.fd >= 0)
      writeSummaryBlock(report, *figures.summary, organism.modelCode);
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
  run.page.settings = runLabel(row);
  run.page.settingsRead = true;
  run.page.particleFile = row.particleFile;
  run.page.modelCode = static_cast<int32_t>(organism.modelCode);
  run.page.coefficientA = shortestReal(organism.coefficientA);
  run.page.coefficientB = shortestReal(organism.coefficientB);
  run.page.reportFile = report;
  return run;
}

void setStatus(StudyRun& run, const std::string& status) {
  run.row.status = status;
  run.page.status = status;
}

// Whether any output asks for the doses' distribution.
bool describes(const BatchOptions& options) {
  return !options.distribution.empty() || !options.plot.empty() || !options.page.empty() ||
         !options.json.empty();
}

}  // namespace

int runStudy(const BatchOptions& options) {
  int status = 0;
  const auto failed = [&status](const RunFailure& failure) {
    writeToStandardError(failure.diagnostic);
    if (status == 0) status = failure.status;
  };
  PlannedStudy study;
  StudyOutputs outputs;
  if (const auto failure = failureOf([&] {
        study = planStudy(options);
        refuseClashes(studyFiles(options, study));
        outputs = openStudyOutputs(options, true, options.byColumns);
      })) {
    failed(*failure);
    return status;
  }
  ThreadChoice threads;
  threads.threads = options.threads;
  if (threads.threads == 0) threads = readingThreads();
  StudyResults results;
  results.version = versionText();
  results.version.pop_back();
  results.arguments = options.arguments;
  if (!threads.warning.empty()) {
    writeToStandardError(threads.warning);
    results.warnings.push_back(threads.warning.substr(0, threads.warning.find('\n')));
  }
  std::vector<std::string> warnings = results.warnings;
  outputs.distributions.threads = threads.threads;
  const std::optional<ColumnReading> reading =
      options.byColumns ? std::optional<ColumnReading>(options.columns) : std::nullopt;

  for (std::size_t f = 0; f < study.particleFiles.size(); ++f) {
    const std::string& name = study.particleFiles[f];
    StudyFile file = studyFileOf(name, options);
    ParticleSample sample;
    std::unique_ptr<ParticleFileHash> hashing;
    std::optional<RunFailure> readFailure = failureOf([&] {
      const int fd = os::openForReading(name);
      if (fd < 0) throw openFailure(-fd, file.shown.path);
      file.shown.size = os::fileSize(fd);
      file.shown.modifiedKnown = os::modificationTime(fd, file.shown.modified);
      try {
        // The page names the bytes its figures came from, and so does a
        // results file, whose merge makes such a page.
        if (!options.page.empty() || !options.json.empty()) {
          hashing = std::make_unique<ParticleFileHash>();
          startHashing(*hashing, name, file.shown.path, fd);
        }
        QuietProgress progress;
        readParticleSample(name, threads.threads, progress, sample, reading ? &*reading : nullptr);
        if (hashing) file.shown.sha256 = finishHashing(*hashing);
      } catch (...) {
        hashing.reset();
        (void)os::closeFile(fd);
        throw;
      }
      hashing.reset();
      (void)os::closeFile(fd);
    });
    std::vector<DoseColumn> columns;
    std::vector<std::string> fileWarnings;
    if (!readFailure) {
      columns = sampleColumns(sample);
      file.shown.records = sample.starts.back();
      std::vector<int32_t> counts;
      for (const DoseColumn& column : columns) counts.push_back(column.count);
      const std::string split = suspiciousSplitWarnings(name, counts);
      if (!split.empty()) {
        writeToStandardError(split);
        for (std::size_t at = 0; at < split.size();) {
          const std::size_t end = split.find('\n', at);
          fileWarnings.push_back(split.substr(at, end - at));
          at = end + 1;
        }
        warnings.insert(warnings.end(), fileWarnings.begin(), fileWarnings.end());
        file.warnings = fileWarnings;
      }
    } else {
      failed(ofSettingsFile(*readFailure, name));
    }
    const std::size_t fileIndex = results.files.size();
    results.files.push_back(std::move(file));
    // The distribution in each unit that an organism's RED is in, worked
    // out once for all the organisms of that unit.
    std::set<DoseUnit> described;
    for (std::size_t o = 0; o < study.organisms.size(); ++o) {
      const Organism& organism = study.organisms[o];
      StudyFile& current = results.files[fileIndex];
      StudyRun run = plannedRun(organism, current, study.reports[f][o], options);
      run.file = fileIndex;
      // The page lists the capacities a settings file would need for
      // the file: the tables were sized from it.
      for (std::size_t r = 0; r < columns.size(); ++r)
        run.page.particleCapacity =
            std::max(run.page.particleCapacity, columns[r].count + (r + 1 < columns.size()));
      run.page.realizationCapacity = static_cast<int32_t>(columns.size());
      std::optional<RunFailure> failure = readFailure;
      if (!failure)
        failure = failureOf([&] {
          evaluateOrganism(organism, columns, options.doseUnit, threads.threads,
                           study.reports[f][o], run);
          const DoseUnit unit = *redUnitOf(organism.modelCode);
          if (describes(options) && described.insert(unit).second) {
            DistributionOutputs counting;
            counting.picture = !current.histogram;
            counting.threads = threads.threads;
            CompletedRun completed;
            completed.organism = organism.name;
            completed.particleName = name;
            completed.particlePath = current.shown.path;
            completed.modelCode = organism.modelCode;
            completed.stored = options.doseUnit;
            keepRunDoses(current, describeRunDoses(counting, completed, columns));
          }
        });
      if (failure && !readFailure) failed(ofSettingsFile(*failure, runLabel(run.row)));
      setStatus(run, failure ? failure->kind : "ok");
      results.runs.push_back(std::move(run));
      if (const auto outputFailure =
              failureOf([&] { takeStudyRun(outputs, results, results.runs.size() - 1); })) {
        failed(*outputFailure);
        return status;
      }
    }
  }
  for (const RunFailure& failure : closeStudyOutputs(outputs, results, warnings)) failed(failure);
  return status;
}

namespace {

// What tells one run from another across results files: its particle
// file (identity and reading) and its organism or settings file.
std::string runKey(const StudyResults& results, const StudyRun& run) {
  std::string key =
      run.row.organism.empty() ? "settings\n" + run.row.settings : "organism\n" + run.row.organism;
  if (run.file) {
    const StudyFile& file = results.files[*run.file];
    key += "\n" + studyFileKey(file) + "\n" + doseUnitText(file.stored) + "\n" + file.doseColumn +
           "\n" + file.weightColumn + "\n" + file.split;
  } else {
    key += "\n" + run.row.particleFile;
  }
  return key;
}

std::string fileKey(const StudyFile& file) {
  return studyFileKey(file) + "\n" + doseUnitText(file.stored) + "\n" + file.doseColumn + "\n" +
         file.weightColumn + "\n" + file.split;
}

// Adds the file, or finds it among those merged; a description the other
// lacks is taken over, so that a file shows its rows in every unit asked.
std::size_t mergedFile(StudyResults& merged, const StudyFile& file) {
  for (std::size_t i = 0; i < merged.files.size(); ++i) {
    StudyFile& known = merged.files[i];
    if (fileKey(known) != fileKey(file)) continue;
    if (!known.described && file.described) {
      known.described = true;
      known.weighted = file.weighted;
      known.weight = file.weight;
      known.rows = file.rows;
    }
    for (const DoseUnit unit :
         {DoseUnit::JoulePerSquareMetre, DoseUnit::MilliJoulePerSquareCentimetre})
      if (meansIn(known, unit).empty()) meansIn(known, unit) = meansIn(file, unit);
    if (!known.histogram) known.histogram = file.histogram;
    if (known.shown.sha256.empty()) known.shown.sha256 = file.shown.sha256;
    return i;
  }
  merged.files.push_back(file);
  return merged.files.size() - 1;
}

struct RunOrigin {
  std::string path;     // of the results file
  std::size_t run = 0;  // from 1
};

}  // namespace

int runMerge(const BatchOptions& options) {
  int status = 0;
  const auto failed = [&status](const RunFailure& failure) {
    writeToStandardError(failure.diagnostic);
    if (status == 0) status = failure.status;
  };
  StudyResults merged;
  merged.version = versionText();
  merged.version.pop_back();
  merged.arguments = options.arguments;
  std::vector<std::string> warnings;
  StudyOutputs outputs;
  if (const auto failure = failureOf([&] {
        std::vector<PlannedFile> files;
        for (const FileRole stream : {FileRole::StandardOutput, FileRole::StandardError})
          files.push_back(
              plannedOpen(stream, stream == FileRole::StandardOutput ? 1 : 2, "", shownAs(stream)));
        for (const std::string& name : options.settingsFiles)
          files.push_back(
              plannedByName(FileRole::MergedResults, name, shownAs(FileRole::MergedResults, name)));
        for (const auto& [name, role] :
             {std::pair{&options.summary, FileRole::SummaryTable},
              std::pair{&options.distribution, FileRole::DistributionTable},
              std::pair{&options.plot, FileRole::Picture},
              std::pair{&options.page, FileRole::ReportPage},
              std::pair{&options.json, FileRole::ResultsFile}})
          if (!name->empty() && *name != "-")
            files.push_back(plannedByName(role, *name, shownAs(role)));
        refuseClashes(files);
        std::vector<std::pair<std::string, RunOrigin>> seen;
        std::vector<std::size_t> fileSeen;
        for (const std::string& name : options.settingsFiles) {
          const StudyResults read = readResultsFile(name);
          for (const std::string& warning : read.warnings)
            if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) {
              warnings.push_back(warning);
              merged.warnings.push_back(warning);
            }
          for (std::size_t r = 0; r < read.runs.size(); ++r) {
            StudyRun run = read.runs[r];
            const std::string key = runKey(read, run);
            for (const auto& [other, origin] : seen)
              if (other == key)
                throw FatalError{FailureKind::DuplicateRun, fullPathOf(name),
                                 "its run " + std::to_string(r + 1) + " (" + runLabel(run.row) +
                                     ") is run " + std::to_string(origin.run) + " of " +
                                     origin.path + " again; merge each run's results once"};
            seen.push_back({key, RunOrigin{fullPathOf(name), r + 1}});
            if (run.file) {
              const std::size_t at = mergedFile(merged, read.files[*run.file]);
              if (std::find(fileSeen.begin(), fileSeen.end(), at) == fileSeen.end()) {
                fileSeen.push_back(at);
                const std::vector<std::string>& fileWarnings = merged.files[at].warnings;
                warnings.insert(warnings.end(), fileWarnings.begin(), fileWarnings.end());
              }
              run.file = at;
            }
            warnings.insert(warnings.end(), run.warnings.begin(), run.warnings.end());
            merged.runs.push_back(std::move(run));
          }
        }
        bool reading = false;
        for (const StudyRun& run : merged.runs) reading = reading || !run.row.doseColumn.empty();
        outputs = openStudyOutputs(options, studyColumns(merged), reading);
      })) {
    failed(*failure);
    return status;
  }
  for (std::size_t r = 0; r < merged.runs.size(); ++r) {
    const StudyRun& run = merged.runs[r];
    if (run.row.status != "ok" && status == 0) status = exitStatusOfKindText(run.row.status);
    if (const auto failure = failureOf([&] { takeStudyRun(outputs, merged, r); })) {
      failed(*failure);
      return status;
    }
  }
  for (const RunFailure& failure : closeStudyOutputs(outputs, merged, warnings)) failed(failure);
  return status;
}
