#include <memory>
#include <string>
#include <vector>

#include "output/dose_picture.h"
#include "output/output_file.h"
#include "run/batch_outputs.h"

namespace {

// Opened before the first run through a new file beside it (output_file.h),
// drawn once after the last run and put in place then, so that an
// interrupted or failed batch leaves an earlier picture as it was.
class PictureOutput final : public BatchOutput {
 public:
  explicit PictureOutput(const std::string& name) : name_(name) {}

  std::vector<PlannedFile> plannedFiles() const override {
    return plannedOutputFile(FileRole::Picture, name_);
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  bool drawsPicture() const override { return true; }
  void open() override { file_ = openOutputFile(name_); }

  void runEnded(const EndedRun& run) override {
    // Working the distribution out draws the run.
    if (run.completed()) (void)run.distribution();
  }

  void batchFinished(const FinishedBatch& batch) override {
    writeOutputFile(file_, dosePictureSvg(batch.picture));
    finishOutputFile(file_);
  }

 private:
  std::string name_;
  OutputFile file_;
};

}  // namespace

std::unique_ptr<BatchOutput> pictureOutput(const std::string& name) {
  return std::make_unique<PictureOutput>(name);
}
