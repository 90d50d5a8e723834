#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "run/batch_outputs.h"
#include "run/file_plan.h"
#include "run/recorded_run.h"
#include "run/results_file.h"
#include "run/run_failure.h"
#include "run/study.h"
#include "run/study_results.h"

namespace {

// A particle file by its identity and its reading: two results files'
// runs of one file read alike share it.
std::string fileKey(const StudyFile& file) {
  return studyFileKey(file) + '\n' + doseUnitText(file.stored) + '\n' + file.doseColumn + '\n' +
         file.weightColumn + '\n' + file.split;
}

// What tells one run from another across results files: its particle
// file and reading, and its organism or settings file.
std::string runKey(const StudyResults& results, const StudyRun& run) {
  std::string key =
      run.row.organism.empty() ? "settings\n" + run.row.settings : "organism\n" + run.row.organism;
  return key + '\n' +
         (run.file ? fileKey(results.files[*run.file]) : "unread\n" + run.row.particleFile);
}

// The file among those merged, added where it is new; a description the
// one kept lacks is taken over, so that a file shows its rows in every
// unit some run asked for.
std::size_t mergedFile(StudyResults& merged, std::unordered_map<std::string, std::size_t>& places,
                       const StudyFile& file) {
  const auto [place, added] = places.emplace(fileKey(file), merged.files.size());
  if (!added) {
    const std::size_t i = place->second;
    StudyFile& known = merged.files[i];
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
    return i;
  }
  merged.files.push_back(file);
  return place->second;
}

}  // namespace

MergedStudy mergeStudies(const std::vector<StudyResults>& parts,
                         const std::vector<std::string>& names) {
  MergedStudy merged;
  merged.results.version = versionText();
  merged.results.version.pop_back();
  std::unordered_map<std::string, std::string> seen;    // run keys, with where each was
  std::unordered_map<std::string, std::size_t> places;  // of the files merged
  std::vector<bool> fileListed;
  // The picture counts every file's doses on one scale: a merge takes
  // files read in one unit.
  std::optional<std::pair<DoseUnit, std::string>> unitRead;
  for (std::size_t part = 0; part < parts.size(); ++part) {
    const StudyResults& read = parts[part];
    const std::string& name = names[part];
    for (const StudyFile& file : read.files) {
      if (!unitRead) unitRead.emplace(file.stored, name);
      if (file.stored != unitRead->first)
        throw FatalError{FailureKind::InvalidSetting, name,
                         std::string("its particle files were read as ") +
                             doseUnitText(file.stored) + ", those of " + unitRead->second + " as " +
                             doseUnitText(unitRead->first) +
                             "; a study draws its particle doses in one unit"};
    }
    for (const std::string& warning : read.warnings)
      if (std::find(merged.warnings.begin(), merged.warnings.end(), warning) ==
          merged.warnings.end()) {
        merged.warnings.push_back(warning);
        merged.results.warnings.push_back(warning);
      }
    for (std::size_t r = 0; r < read.runs.size(); ++r) {
      StudyRun run = read.runs[r];
      const std::string key = runKey(read, run);
      const std::string where = "run " + std::to_string(r + 1) + " of " + name;
      if (const auto [first, added] = seen.emplace(key, where); !added)
        throw FatalError{FailureKind::DuplicateRun, name,
                         "its run " + std::to_string(r + 1) + " (" + runLabel(run.row) + ") is " +
                             first->second + " again; merge each run's results once"};
      bool lists = false;
      if (run.file) {
        const std::size_t at = mergedFile(merged.results, places, read.files[*run.file]);
        run.file = at;
        fileListed.resize(merged.results.files.size());
        if (run.row.status == "ok" && !fileListed[at]) {
          fileListed[at] = true;
          lists = true;
          const std::vector<std::string>& fileWarnings = merged.results.files[at].warnings;
          merged.warnings.insert(merged.warnings.end(), fileWarnings.begin(), fileWarnings.end());
        }
      }
      merged.warnings.insert(merged.warnings.end(), run.warnings.begin(), run.warnings.end());
      merged.results.runs.push_back(std::move(run));
      merged.listsFile.push_back(lists);
    }
  }
  return merged;
}

namespace {

// The outputs of the options planned with the `read` files, opened, told of
// every merged run and finished: the status, 0 or the first failure's.
// With `raised`, a failure of the outputs is not written but kept there,
// the first one, to be raised as it was.
int writeMerged(const BatchOptions& given, const MergedStudy& merged,
                std::vector<PlannedFile> files, std::exception_ptr* raised = nullptr) {
  int status = 0;
  // Runs the step; false when it failed, which is reported or kept.
  const auto step = [&](auto&& action) {
    try {
      action();
      return true;
    } catch (...) {
      const RunFailure failure = currentFailure();
      if (raised == nullptr)
        writeToStandardError(failure.diagnostic);
      else if (!*raised)
        *raised = std::current_exception();
      if (status == 0) status = failure.status;
      return false;
    }
  };
  std::vector<std::unique_ptr<BatchOutput>> outputs;
  if (!step([&] {
        BatchOptions options = given;
        for (const StudyRun& run : merged.results.runs)
          options.byColumns = options.byColumns || !run.row.doseColumn.empty();
        outputs = chooseBatchOutputs(options, studyColumns(merged.results));
        for (const auto& output : outputs)
          for (PlannedFile& file : output->plannedFiles()) files.push_back(std::move(file));
        refuseClashes(files);
        prepareOutputs(outputs);
      }))
    return status;
  RunsPicture picture;
  RunsPicture* const drawn = anyDraws(outputs) ? &picture : nullptr;
  const StudyResults& results = merged.results;
  for (std::size_t r = 0; r < results.runs.size(); ++r) {
    // The merge fails as the batch of its runs would have: with the
    // status of the first run that failed.
    const std::string& kind = results.runs[r].row.status;
    if (kind != "ok" && status == 0) status = exitStatusOfKindText(kind);
    if (!step([&] { tellRecordedRun(outputs, results, r, merged.listsFile[r], drawn); }))
      return status;
  }
  // Each output is finished even when another fails.
  const FinishedBatch finished{merged.warnings, picture.drawing, studyColumns(results)};
  for (const auto& output : outputs) (void)step([&] { output->batchFinished(finished); });
  return status;
}

std::vector<PlannedFile> standardStreams() {
  std::vector<PlannedFile> files;
  for (const FileRole stream : {FileRole::StandardOutput, FileRole::StandardError})
    files.push_back(
        plannedOpen(stream, stream == FileRole::StandardOutput ? 1 : 2, "", shownAs(stream)));
  return files;
}

}  // namespace

int writeStudy(const BatchOptions& options, const MergedStudy& merged) {
  return writeMerged(options, merged, standardStreams());
}

void writeStudyOutputs(const BatchOptions& options, const MergedStudy& merged) {
  std::exception_ptr raised;
  (void)writeMerged(options, merged, standardStreams(), &raised);
  if (raised) std::rethrow_exception(raised);
}

int runMerge(const BatchOptions& options) {
  // The results files are read, and refused, before any output is
  // planned: their runs say which columns the tables have.
  std::vector<PlannedFile> files = standardStreams();
  MergedStudy merged;
  if (const auto failure = failureOf([&] {
        std::vector<StudyResults> parts;
        std::vector<std::string> names;
        for (const std::string& name : options.settingsFiles) {
          files.push_back(
              plannedByName(FileRole::MergedResults, name, shownAs(FileRole::MergedResults, name)));
          parts.push_back(readResultsFile(name));
          names.push_back(fullPathOf(name));
        }
        merged = mergeStudies(parts, names);
        merged.results.arguments = options.arguments;
      })) {
    writeToStandardError(failure->diagnostic);
    return failure->status;
  }
  return writeMerged(options, merged, std::move(files));
}
