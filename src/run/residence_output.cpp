#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dose/dose_distribution.h"
#include "output/output_file.h"
#include "output/residence_table.h"
#include "run/batch_outputs.h"

namespace {

// Opened before the first run through a new file beside it (output_file.h),
// put in place when the batch finishes. A particle file's times are the same
// for every run that reads it, so its rows are written once, by the first
// run that completes on it, one per realization and "all".
class ResidenceOutput final : public BatchOutput {
 public:
  ResidenceOutput(const std::string& name, const std::string& column, const std::string& unit)
      : name_(name), column_(column), unit_(unit) {}

  std::vector<PlannedFile> plannedFiles() const override {
    return plannedOutputFile(FileRole::ResidenceTable, name_);
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  void open() override { table_ = openOutputFile(name_); }
  void start() override { writeOutputFile(table_, residenceHeader()); }

  void runEnded(const EndedRun& run) override {
    if (!run.completed()) return;
    const std::string& path = run.particlePath();
    if (std::find(written_.begin(), written_.end(), path) != written_.end()) return;
    written_.push_back(path);
    const std::vector<DoseDistribution> rows = run.residence();
    std::string records;
    for (std::size_t row = 0; row < rows.size(); ++row)
      records += residenceRecord(run.row().particleFile,
                                 row + 1 < rows.size() ? std::to_string(row + 1) : "all", rows[row],
                                 column_, unit_);
    writeOutputFile(table_, records);
  }

  void batchFinished(const FinishedBatch& /*batch*/) override { finishOutputFile(table_); }

 private:
  std::string name_;
  std::string column_;
  std::string unit_;
  OutputFile table_;
  std::vector<std::string> written_;  // the particle files whose rows are written
};

}  // namespace

std::unique_ptr<BatchOutput> residenceOutput(const std::string& name, const std::string& column,
                                             const std::string& unit) {
  return std::make_unique<ResidenceOutput>(name, column, unit);
}
