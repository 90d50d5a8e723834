// One output of a batch: the summary table, the distribution table, the
// picture, the report page, the line per run on standard output. The batch
// (batch.cpp) drives every output it was given through this one interface,
// as a builder tells its status printer that an edge started and finished,
// and never asks which output listens: it plans their files with the runs'
// files, opens them all, starts them all, tells each of every run that
// ended, and finishes each when the last run has ended.
//
// To add an output: write a class of this interface in a file of its own
// (run/summary_output.cpp is the smallest), with a function that makes it,
// and add the line that chooses it to chooseBatchOutputs (batch_outputs.cpp).
// Whatever it works out from a run it asks of the EndedRun, which works
// each figure out once for every output that asks.
//
// Failures: every call may raise FatalError. One raised while the batch
// prepares (plannedFiles, open, start) ends it before any run, with every
// file as it was; one raised by runEnded ends the batch after that run,
// since what follows could not be recorded; one raised by batchFinished is
// reported, and the other outputs still finish.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "output/dose_picture.h"
#include "output/report_page.h"
#include "output/summary_table.h"
#include "run/command_line.h"
#include "run/file_plan.h"
#include "run/run_convergence.h"
#include "run/run_distribution.h"
#include "run/run_failure.h"
#include "run/settings_file_run.h"

// A run of the batch that has ended, completed or failed: a settings
// file's, a study's organism on a particle file, or a run of a results file
// that a merge reads back. Its tables, where it has them, are still there
// to be read; it is gone once runEnded has returned.
class EndedRun {
 public:
  // `completed`: a completed run read by this batch (made at the first
  // call of distribution()), whose distribution is worked out from its
  // doses then; with
  // `described`, a distribution worked out before (a study describes a
  // file once for all its organisms, a results file keeps it), which the
  // first call draws under the names of `completed` (whose columns may
  // then be empty). Neither for a failed run.
  EndedRun(const std::string& settings, const SummaryRow& row,
           const std::optional<RunFailure>& failure, std::function<CompletedRun()> completed,
           const RunDistribution* described, int threads, RunsPicture* picture);

  // Its name: the settings file as the command line names it, or "MS2 on
  // run01.dpm" for an organism's run.
  const std::string& settings() const { return settings_; }
  const std::optional<RunFailure>& failure() const { return failure_; }
  bool completed() const { return !failure_; }
  // Its row as the summary table and the report page show it.
  const SummaryRow& row() const { return row_; }

  // The dose distribution of a completed run, worked out once on the
  // batch's threads (distributionOfRun); the run is drawn in the batch's
  // picture then, where an output draws it (drawsPicture).
  const RunDistribution& distribution() const;

  // What tells its particle file from the batch's others, where the batch
  // lists its files (namesFiles): the full path, or for a run read back the
  // path with its size and time of last write.
  std::string particleKey;
  // Its particle file as the page and the results file list it (size,
  // time of last write, records, SHA-256), where this run is the first to
  // complete on it and the batch hashes its files (namesFiles()); else none.
  const PageParticleFile* listedFile = nullptr;
  // The warnings of its run, and those of its particle file's reading when
  // the file was read once for several runs (given with listedFile).
  std::vector<std::string> warnings;
  std::vector<std::string> fileWarnings;

  // The questions after the RED, where the batch asks them of its runs'
  // doses (a merge has none to ask them of): the options that ask, the
  // run's place among the batch's runs (from 0) and the place of the run
  // its RED bias is taken against (red_bias_plan.h), which may end after
  // this one.
  const BatchOptions* questions = nullptr;
  std::size_t index = 0;
  std::optional<std::size_t> biasReference;

  // The convergence of a completed run with the bootstrap the options ask
  // for (convergenceOfRun), worked out once; with --convergence its series
  // is drawn beside the run in the picture's panel too.
  const RunConvergence& convergence() const;

  // The fractions of a completed run's particles below each dose of
  // --below: a row per realization, then one of all (fractionsBelow).
  const std::vector<std::vector<double>>& fractionsBelow() const;

  // The residence times of a completed run read with --time: a row per
  // realization, then one of all (timesDistribution); its particle file's
  // full path, which tells the files apart.
  std::vector<DoseDistribution> residence() const;
  const std::string& particlePath() const;

 private:
  const std::string& settings_;
  const SummaryRow& row_;
  const std::optional<RunFailure>& failure_;
  std::function<CompletedRun()> completed_;
  const RunDistribution* described_;
  int threads_;
  RunsPicture* picture_;
  mutable std::optional<RunDistribution> distribution_;
  mutable bool drawn_ = false;
  mutable std::optional<RunConvergence> convergence_;
  mutable std::optional<std::vector<std::vector<double>>> fractionsBelow_;

  const CompletedRun& completedRun() const;
  mutable std::optional<CompletedRun> completedRun_;
};

// The batch once its last run has ended (or an interrupt ended it).
struct FinishedBatch {
  // Every warning the batch gave, one line each without its line end.
  const std::vector<std::string>& warnings;
  // Every completed run drawn, where an output draws the picture.
  const DosePicture& picture;
  // Whether the tables name each run's organism and the unit its doses
  // were read in (study_results.h).
  bool study = false;
};

class BatchOutput {
 public:
  BatchOutput() = default;
  BatchOutput(const BatchOutput&) = delete;
  BatchOutput& operator=(const BatchOutput&) = delete;
  virtual ~BatchOutput() = default;

  // The files it writes, with their roles, for the batch's plan of every
  // file it touches (file_plan.h); none for standard output.
  virtual std::vector<PlannedFile> plannedFiles() const { return {}; }
  // Whether it writes to standard output, where the line per run would
  // spoil it.
  virtual bool writesStandardOutput() const { return false; }
  // Whether it needs the picture of every completed run (FinishedBatch).
  virtual bool drawsPicture() const { return false; }
  // Whether it lists each particle file with its SHA-256 (EndedRun's
  // listedFile), which the batch then hashes beside each first read.
  virtual bool namesFiles() const { return false; }

  // Before the first run, once the plan holds no clash: makes sure that it
  // can write its files, opening each through a new file beside it
  // (output_file.h) that it puts in place when the batch finishes, so that
  // an interrupted or failed batch leaves every earlier file as it was.
  // Every output is opened before any is started.
  virtual void open() {}
  // Writes its start.
  virtual void start() {}

  virtual void runEnded(const EndedRun& run) = 0;
  virtual void batchFinished(const FinishedBatch& batch) = 0;
};

// The fields of row `row` of a completed run's distribution (realization
// 1 first, then "all"), as the distribution table and the page show it:
// with `study`, its organism (or settings file) and particle file after
// its settings file, which an organism's run leaves empty; with --below, the
// fractions below its doses last.
std::vector<std::string> runDistributionFields(const EndedRun& run, std::size_t row, bool study);

// The plan of an output that writes the file `name` in `role`: nothing for
// "-", standard output, which the plan holds already.
inline std::vector<PlannedFile> plannedOutputFile(FileRole role, const std::string& name) {
  if (name == "-") return {};
  return {plannedByName(role, name, shownAs(role))};
}
