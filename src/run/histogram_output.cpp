#include <memory>
#include <string>
#include <vector>

#include "output/histogram_table.h"
#include "output/output_file.h"
#include "run/batch_outputs.h"

namespace {

// The picture's histogram, whose bins are known only once every particle
// file is in (the axis may turn logarithmic with the last): written whole
// after the last run, as the picture is (replaceOutputFile), so that an
// interrupted or failed batch leaves an earlier table as it was.
class HistogramOutput final : public BatchOutput {
 public:
  HistogramOutput(const std::string& name, bool weighted) : name_(name), weighted_(weighted) {}

  std::vector<PlannedFile> plannedFiles() const override {
    if (name_ == "-") return {};
    return {plannedByName(FileRole::HistogramTable, name_, shownAs(FileRole::HistogramTable))};
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  bool drawsPicture() const override { return true; }
  void open() override { refuseMissingFolder(name_); }

  void runEnded(const EndedRun& run) override {
    // Working the distribution out draws the run, and counts its file's doses.
    if (run.completed()) (void)run.distribution();
  }

  void batchFinished(const FinishedBatch& batch) override {
    replaceOutputFile(name_,
                      histogramHeader(weighted_) + histogramRecords(batch.picture, weighted_));
  }

 private:
  std::string name_;
  bool weighted_;
};

}  // namespace

std::unique_ptr<BatchOutput> histogramOutput(const std::string& name, bool weighted) {
  return std::make_unique<HistogramOutput>(name, weighted);
}
