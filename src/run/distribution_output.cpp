#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "output/distribution_table.h"
#include "output/output_file.h"
#include "run/batch_outputs.h"

namespace {

// Opened before the first run and emptied when the batch starts; the rows of
// a completed run, one per realization and "all", are written with one
// write as it ends. A run that failed has no rows.
class DistributionOutput final : public BatchOutput {
 public:
  DistributionOutput(const std::string& name, const std::vector<double>& below)
      : name_(name), below_(below) {}

  std::vector<PlannedFile> plannedFiles() const override {
    if (name_ == "-") return {};
    return {
        plannedByName(FileRole::DistributionTable, name_, shownAs(FileRole::DistributionTable))};
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  void open() override { table_ = openOutputFile(name_); }
  void start() override {
    startOutputFile(table_);
    writeOutputFile(table_, distributionHeader(below_));
  }

  void runEnded(const EndedRun& run) override {
    if (!run.completed()) return;
    const RunDistribution& distribution = run.distribution();
    const std::vector<std::vector<double>> none(distribution.rows.size());
    const std::vector<std::vector<double>>& below = below_.empty() ? none : run.fractionsBelow();
    std::string records;
    for (std::size_t row = 0; row < distribution.rows.size(); ++row)
      records += distributionRecord(run.settings(), realizationLabel(distribution, row),
                                    distribution.rows[row], distribution.unit,
                                    distribution.reds[row], below[row]);
    writeOutputFile(table_, records);
  }

  void batchFinished(const FinishedBatch& /*batch*/) override { closeOutputFile(table_); }

 private:
  std::string name_;
  std::vector<double> below_;
  OutputFile table_;
};

}  // namespace

std::unique_ptr<BatchOutput> distributionOutput(const std::string& name,
                                                const std::vector<double>& below) {
  return std::make_unique<DistributionOutput>(name, below);
}
