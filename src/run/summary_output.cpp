#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "output/output_file.h"
#include "output/summary_table.h"
#include "run/batch_outputs.h"
#include "run/red_bias_plan.h"

namespace {

// Opened before the first run through a new file beside it, put in place
// when the batch finishes; each row is written the moment its run has ended,
// or, with --bias-against, the moment the run its bias is over has ended
// too: rows are written in order, so a row whose reference comes later holds
// back the rows after it.
class SummaryOutput final : public BatchOutput {
 public:
  SummaryOutput(const std::string& name, SummaryColumns columns) : name_(name), columns_(columns) {}

  std::vector<PlannedFile> plannedFiles() const override {
    return plannedOutputFile(FileRole::SummaryTable, name_);
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  void open() override { table_ = openSummaryTable(name_); }
  void start() override { startSummaryTable(table_, columns_); }

  void runEnded(const EndedRun& run) override {
    if (!columns_.redBias) {
      writeSummaryRow(table_, run.row(), columns_);
      return;
    }
    ended_.push_back({run.row(), run.biasReference});
    std::string records;
    for (; written_ < ended_.size(); ++written_) {
      const auto& [row, reference] = ended_[written_];
      if (reference && *reference >= ended_.size()) break;  // not ended yet
      SummaryRow shown = row;
      if (reference) shown.redBias = redBiasOfRows(row, ended_[*reference].first);
      records += summaryRecord(shown, columns_);
    }
    if (!records.empty()) writeOutputFile(table_, records);
  }

  void batchFinished(const FinishedBatch& /*batch*/) override { closeSummaryTable(table_); }

 private:
  std::string name_;
  SummaryColumns columns_;
  SummaryTable table_;
  std::vector<std::pair<SummaryRow, std::optional<std::size_t>>> ended_;  // with --bias-against
  std::size_t written_ = 0;
};

}  // namespace

std::unique_ptr<BatchOutput> summaryOutput(const std::string& name, SummaryColumns columns) {
  return std::make_unique<SummaryOutput>(name, columns);
}
