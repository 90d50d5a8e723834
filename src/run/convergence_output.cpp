#include <memory>
#include <string>
#include <vector>

#include "output/convergence_table.h"
#include "output/output_file.h"
#include "run/batch_outputs.h"

namespace {

// Opened before the first run through a new file beside it (output_file.h),
// put in place when the batch finishes; the rows of a completed run, one per
// size of its series, are written with one write as it ends. A run that
// failed has no rows.
class ConvergenceOutput final : public BatchOutput {
 public:
  ConvergenceOutput(const std::string& name, bool bootstrap) : name_(name), bootstrap_(bootstrap) {}

  std::vector<PlannedFile> plannedFiles() const override {
    return plannedOutputFile(FileRole::ConvergenceTable, name_);
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  void open() override { table_ = openOutputFile(name_); }
  void start() override { writeOutputFile(table_, convergenceHeader(bootstrap_)); }

  void runEnded(const EndedRun& run) override {
    if (!run.completed()) return;
    const RunConvergence& convergence = run.convergence();
    writeOutputFile(table_,
                    convergenceRecords(run.settings(), run.row().modelCode, convergence.convergence,
                                       convergence.bootstrap, bootstrap_));
  }

  void batchFinished(const FinishedBatch& /*batch*/) override { finishOutputFile(table_); }

 private:
  std::string name_;
  bool bootstrap_;
  OutputFile table_;
};

}  // namespace

std::unique_ptr<BatchOutput> convergenceOutput(const std::string& name, bool bootstrap) {
  return std::make_unique<ConvergenceOutput>(name, bootstrap);
}
