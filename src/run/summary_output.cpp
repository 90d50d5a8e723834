#include <memory>
#include <string>
#include <vector>

#include "output/summary_table.h"
#include "run/batch_outputs.h"

namespace {

// Opened before the first run and emptied when the batch starts; each row is
// written the moment its run has ended.
class SummaryOutput final : public BatchOutput {
 public:
  SummaryOutput(const std::string& name, bool reading) : name_(name), reading_(reading) {}

  std::vector<PlannedFile> plannedFiles() const override {
    if (name_ == "-") return {};
    return {plannedByName(FileRole::SummaryTable, name_, shownAs(FileRole::SummaryTable))};
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  void open() override { table_ = openSummaryTable(name_); }
  void start() override { startSummaryTable(table_, reading_); }
  void runEnded(const EndedRun& run) override { writeSummaryRow(table_, run.row(), reading_); }
  void batchFinished(const FinishedBatch& /*batch*/) override { closeSummaryTable(table_); }

 private:
  std::string name_;
  bool reading_;
  SummaryTable table_;
};

}  // namespace

std::unique_ptr<BatchOutput> summaryOutput(const std::string& name, bool reading) {
  return std::make_unique<SummaryOutput>(name, reading);
}
