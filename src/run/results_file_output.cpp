#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "output/output_file.h"
#include "run/batch_outputs.h"
#include "run/red_bias_plan.h"
#include "run/results_file.h"

namespace {

// Opened before the first run through a new file beside it (output_file.h);
// every run's record kept as it ends, and the whole results file written
// and put in place after the last run, so that an interrupted or failed
// batch leaves an earlier results file as it was. Each particle file is
// kept once, at the first run to complete on it, with its distribution
// and histogram counts; a later run of another unit adds its means.
class ResultsFileOutput final : public BatchOutput {
 public:
  ResultsFileOutput(const std::string& name, const BatchOptions& options) : name_(name) {
    results_.version = versionText();
    results_.version.pop_back();  // its line end
    results_.arguments = options.arguments;
  }

  std::vector<PlannedFile> plannedFiles() const override {
    return plannedOutputFile(FileRole::ResultsFile, name_);
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  // The histogram counts are the picture's.
  bool drawsPicture() const override { return true; }
  bool namesFiles() const override { return true; }
  void open() override { file_ = openOutputFile(name_); }

  void runEnded(const EndedRun& run) override {
    StudyRun kept;
    kept.row = run.row();
    kept.warnings = run.warnings;
    given_.insert(given_.end(), run.warnings.begin(), run.warnings.end());
    if (run.listedFile != nullptr) {
      StudyFile file;
      file.shown = *run.listedFile;
      file.stored = run.distribution().stored;
      file.doseColumn = kept.row.doseColumn;
      file.weightColumn = kept.row.weightColumn;
      file.split = kept.row.split;
      file.warnings = run.fileWarnings;
      if (run.completed() && run.questions != nullptr && !run.questions->residence.empty()) {
        file.residence = run.residence();
        file.timeColumn = run.questions->columns.time;
      }
      given_.insert(given_.end(), run.fileWarnings.begin(), run.fileWarnings.end());
      // A file listed again (changed since) is the one listed last.
      files_[run.particleKey] = results_.files.size();
      results_.files.push_back(std::move(file));
    }
    if (const auto at = files_.find(run.particleKey); at != files_.end()) kept.file = at->second;
    if (run.completed()) {
      const RunDistribution& distribution = run.distribution();
      for (std::size_t r = 0; r + 1 < distribution.rows.size(); ++r) {
        kept.counts.push_back(static_cast<int32_t>(distribution.rows[r].particles));
        kept.reds.push_back(distribution.reds[r]);
      }
      if (kept.file) keepDistribution(results_.files[*kept.file], distribution);
      if (const BatchOptions* questions = run.questions) {
        if (!questions->convergence.empty()) kept.convergence = run.convergence();
        if (!questions->below.empty()) {
          kept.belowDoses = questions->below;
          kept.below = run.fractionsBelow();
        }
      }
    }
    kept.redBiasAsked = run.questions != nullptr && !run.questions->biasAgainst.empty();
    biasReferences_.push_back(run.biasReference);
    results_.runs.push_back(std::move(kept));
  }

  // The batch's own warnings are those no run gave.
  void batchFinished(const FinishedBatch& batch) override {
    for (std::size_t r = 0; r < results_.runs.size(); ++r)
      if (const std::optional<std::size_t>& reference = biasReferences_[r];
          reference && *reference < results_.runs.size())
        results_.runs[r].row.redBias =
            redBiasOfRows(results_.runs[r].row, results_.runs[*reference].row);
    std::vector<std::string> runs = given_;
    for (const std::string& warning : batch.warnings) {
      const auto given = std::find(runs.begin(), runs.end(), warning);
      if (given != runs.end())
        runs.erase(given);
      else
        results_.warnings.push_back(warning);
    }
    writeOutputFile(file_, resultsJson(results_));
    finishOutputFile(file_);
  }

 private:
  std::string name_;
  OutputFile file_;
  StudyResults results_;
  std::unordered_map<std::string, std::size_t> files_;      // where each key's file is
  std::vector<std::string> given_;                          // the warnings the runs gave
  std::vector<std::optional<std::size_t>> biasReferences_;  // of results_.runs
};

}  // namespace

std::unique_ptr<BatchOutput> resultsFileOutput(const std::string& name,
                                               const BatchOptions& options) {
  return std::make_unique<ResultsFileOutput>(name, options);
}
