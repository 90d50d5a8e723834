#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "output/csv.h"
#include "output/distribution_table.h"
#include "output/output_file.h"
#include "run/batch_outputs.h"

namespace {

// Opened before the first run through a new file beside it (output_file.h),
// put in place when the batch finishes; the rows of a completed run, one per
// realization and "all" (with --below, its fractions below each dose), are
// written with one write as it ends. A run that failed has no rows.
class DistributionOutput final : public BatchOutput {
 public:
  DistributionOutput(const std::string& name, const std::vector<double>& below, bool study)
      : name_(name), below_(below), study_(study) {}

  std::vector<PlannedFile> plannedFiles() const override {
    return plannedOutputFile(FileRole::DistributionTable, name_);
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  void open() override { table_ = openOutputFile(name_); }
  void start() override { writeOutputFile(table_, distributionHeader(study_, below_)); }

  void runEnded(const EndedRun& run) override {
    if (!run.completed()) return;
    const RunDistribution& distribution = run.distribution();
    std::string records;
    for (std::size_t row = 0; row < distribution.rows.size(); ++row)
      records += csvRecord(runDistributionFields(run, row, study_));
    writeOutputFile(table_, records);
  }

  void batchFinished(const FinishedBatch& /*batch*/) override { finishOutputFile(table_); }

 private:
  std::string name_;
  std::vector<double> below_;
  bool study_;
  OutputFile table_;
};

}  // namespace

std::unique_ptr<BatchOutput> distributionOutput(const std::string& name,
                                                const std::vector<double>& below, bool study) {
  return std::make_unique<DistributionOutput>(name, below, study);
}
