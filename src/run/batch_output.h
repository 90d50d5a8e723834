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
// file as it was; one raised by particleFileOpened or particleFileDone fails
// that run alone; one raised by runEnded ends the batch after that run,
// since what follows could not be recorded; one raised by batchFinished is
// reported, and the other outputs still finish.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "output/dose_picture.h"
#include "output/summary_table.h"
#include "run/command_line.h"
#include "run/file_plan.h"
#include "run/run_convergence.h"
#include "run/run_distribution.h"
#include "run/run_failure.h"
#include "run/settings_file_run.h"

// A run of the batch that has ended, completed or failed. Its tables are
// still there to be read; it is gone once runEnded has returned.
class EndedRun {
 public:
  // Where the run stands in the batch: its index (from 0, in the order of
  // the settings files) and that of the run its RED bias is taken against.
  struct Place {
    std::size_t index = 0;
    std::optional<std::size_t> biasReference;
  };

  EndedRun(const std::string& settings, const RunState& run,
           const std::optional<RunFailure>& failure, const SummaryRow& row,
           const BatchOptions& options, Place place, int threads, RunsPicture* picture);

  const std::string& settings() const { return settings_; }  // as the command line names it
  std::size_t index() const { return place_.index; }
  // With --bias-against: the run whose row the red_bias of this one's is
  // over (red_bias_plan.h). It may end after this one.
  const std::optional<std::size_t>& biasReference() const { return place_.biasReference; }
  const RunState& run() const { return run_; }
  const std::optional<RunFailure>& failure() const { return failure_; }
  bool completed() const { return !failure_; }
  // Its row as the summary table and the report page show it.
  const SummaryRow& row() const { return row_; }

  // The dose distribution of a completed run, worked out at the first call
  // (distributionOfRun) on the batch's threads; the run is drawn in the
  // batch's picture then, where an output draws it (drawsPicture).
  // With --convergence, the run's series is drawn in its panel too.
  const RunDistribution& distribution() const;

  // The convergence of a completed run, with the bootstrap the options ask
  // for, worked out at the first call (convergenceOfRun).
  const RunConvergence& convergence() const;

  // The fractions of a completed run's particles below each dose of
  // --below: a row per realization, then one of all (fractionsBelow).
  const std::vector<std::vector<double>>& fractionsBelow() const;

 private:
  const std::string& settings_;
  const RunState& run_;
  const std::optional<RunFailure>& failure_;
  const SummaryRow& row_;
  const BatchOptions& options_;
  Place place_;
  int threads_;
  RunsPicture* picture_;
  mutable std::optional<CompletedRun> completed_;
  mutable std::optional<RunDistribution> distribution_;
  mutable std::optional<RunConvergence> convergence_;
  mutable std::optional<std::vector<std::vector<double>>> fractionsBelow_;

  const CompletedRun& completedRun() const;
};

// The batch once its last run has ended (or an interrupt ended it).
struct FinishedBatch {
  // Every warning the batch gave, one line each without its line end.
  const std::vector<std::string>& warnings;
  // Every completed run drawn, where an output draws the picture.
  const DosePicture& picture;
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

  // Before the first run, once the plan holds no clash: makes sure that it
  // can write its files, opening those it writes as the runs end without
  // emptying them. Every output is opened before any is started.
  virtual void open() {}
  // Empties what it writes as the runs end and writes its start.
  virtual void start() {}

  // The run's particle file is open and about to be read (or its earlier
  // read taken over); whatever is started here beside the reading is
  // finished by particleFileDone, which is called after every run, the run
  // failed or not, before the run's files are closed.
  virtual void particleFileOpened(const RunState& /*run*/) {}
  virtual void particleFileDone() {}

  virtual void runEnded(const EndedRun& run) = 0;
  virtual void batchFinished(const FinishedBatch& batch) = 0;
};
