#include <memory>
#include <string>
#include <vector>

#include "output/dose_picture.h"
#include "output/output_file.h"
#include "run/batch_outputs.h"

namespace {

// Drawn once, after the last run, and written whole then
// (replaceOutputFile), so that an interrupted or failed batch leaves an
// earlier picture as it was.
class PictureOutput final : public BatchOutput {
 public:
  explicit PictureOutput(const std::string& name) : name_(name) {}

  std::vector<PlannedFile> plannedFiles() const override {
    if (name_ == "-") return {};
    return {plannedByName(FileRole::Picture, name_, shownAs(FileRole::Picture))};
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  bool drawsPicture() const override { return true; }
  void open() override { refuseMissingFolder(name_); }

  void runEnded(const EndedRun& run) override {
    // Working the distribution out draws the run.
    if (run.completed()) (void)run.distribution();
  }

  void batchFinished(const FinishedBatch& batch) override {
    replaceOutputFile(name_, dosePictureSvg(batch.picture));
  }

 private:
  std::string name_;
};

}  // namespace

std::unique_ptr<BatchOutput> pictureOutput(const std::string& name) {
  return std::make_unique<PictureOutput>(name);
}
