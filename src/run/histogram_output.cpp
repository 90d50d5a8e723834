#include <memory>
#include <string>
#include <vector>

#include "output/histogram_table.h"
#include "output/output_file.h"
#include "run/batch_outputs.h"

namespace {

// The picture's histogram, whose bins are known only once every particle
// file is in (the axis may turn logarithmic with the last): opened before
// the first run through a new file beside it (output_file.h), written after
// the last run and put in place then, as the picture is, so that an
// interrupted or failed batch leaves an earlier table as it was.
class HistogramOutput final : public BatchOutput {
 public:
  HistogramOutput(const std::string& name, bool weighted) : name_(name), weighted_(weighted) {}

  std::vector<PlannedFile> plannedFiles() const override {
    return plannedOutputFile(FileRole::HistogramTable, name_);
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  bool drawsPicture() const override { return true; }
  void open() override { file_ = openOutputFile(name_); }

  void runEnded(const EndedRun& run) override {
    // Working the distribution out draws the run, and counts its file's doses.
    if (run.completed()) (void)run.distribution();
  }

  void batchFinished(const FinishedBatch& batch) override {
    writeOutputFile(file_, histogramHeader(weighted_) + histogramRecords(batch.picture, weighted_));
    finishOutputFile(file_);
  }

 private:
  std::string name_;
  bool weighted_;
  OutputFile file_;
};

}  // namespace

std::unique_ptr<BatchOutput> histogramOutput(const std::string& name, bool weighted) {
  return std::make_unique<HistogramOutput>(name, weighted);
}
