#include <memory>
#include <string>
#include <vector>

#include "output/summary_table.h"
#include "run/batch_outputs.h"

namespace {

// Opened before the first run through a new file beside it, put in place
// when the batch finishes; each row is written the moment its run has ended.
class SummaryOutput final : public BatchOutput {
 public:
  SummaryOutput(const std::string& name, bool reading, bool study)
      : name_(name), reading_(reading), study_(study) {}

  std::vector<PlannedFile> plannedFiles() const override {
    return plannedOutputFile(FileRole::SummaryTable, name_);
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  void open() override { table_ = openSummaryTable(name_); }
  void start() override { startSummaryTable(table_, reading_, study_); }
  void runEnded(const EndedRun& run) override {
    writeSummaryRow(table_, run.row(), reading_, study_);
  }
  void batchFinished(const FinishedBatch& /*batch*/) override { closeSummaryTable(table_); }

 private:
  std::string name_;
  bool reading_;
  bool study_;
  SummaryTable table_;
};

}  // namespace

std::unique_ptr<BatchOutput> summaryOutput(const std::string& name, bool reading, bool study) {
  return std::make_unique<SummaryOutput>(name, reading, study);
}
