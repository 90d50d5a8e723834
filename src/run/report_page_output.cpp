#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/file_name.h"
#include "base/os.h"
#include "output/distribution_table.h"
#include "output/dose_picture.h"
#include "output/output_file.h"
#include "output/report_page.h"
#include "run/batch_outputs.h"
#include "run/particle_file_hash.h"

namespace {

// A report page shows each realization's row only for runs of up to this
// many realizations (and every run's "all" row), so that a run of ten
// thousand realizations does not make a document of a thousand pages; the
// distribution table holds them all.
constexpr std::size_t mostPageRealizationRows = 200;

// Opened before the first run through a new file beside it (output_file.h),
// drawn once after the last run and put in place then, so that an
// interrupted or failed batch leaves an earlier page as it was. Each
// version of each particle file that a run read is listed, with the runs
// that read it, and hashed the first time a run reads it, beside the run's
// reading (particle_file_hash.h); a hash that fails fails its run, whose
// figures the page could not tie to the file's bytes.
class ReportPageOutput final : public BatchOutput {
 public:
  ReportPageOutput(const std::string& name, const BatchOptions& options) : name_(name) {
    page_.version = versionText();
    page_.version.pop_back();  // its line end
    page_.commandLine = commandLineText("uvred", options.arguments);
    page_.reading = options.byColumns;
    page_.distribution.header = distributionHeaderFields();
  }

  std::vector<PlannedFile> plannedFiles() const override {
    return plannedOutputFile(FileRole::ReportPage, name_);
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  bool drawsPicture() const override { return true; }
  void open() override { file_ = openOutputFile(name_); }

  // A version of a file the page does not list yet, if it is a regular
  // file, is hashed beside the run's reading; one it lists was hashed.
  void particleFileOpened(const RunState& run) override {
    current_ = PageParticleFile{};
    current_.name = trimmedName(run.settings.particleFileName);
    current_.path = fullPathOf(run.particleName);
    currentState_ = run.particleState;
    if (!currentState_) return;
    current_.size = currentState_->size;
    current_.modifiedKnown = os::modificationTime(run.particleFd, current_.modified);
    if (listed(current_.path, currentState_) != nullptr) return;
    hashing_ = std::make_unique<ParticleFileHash>();
    startHashing(*hashing_, run.particleName, current_.path, run.particleFd, *currentState_);
  }

  // A run that failed has no figures to tie to the file's bytes: its hash
  // is stopped, not waited for.
  void particleFileDone(bool runFailed) override {
    if (!hashing_) return;
    const std::unique_ptr<ParticleFileHash> hashing = std::move(hashing_);
    if (runFailed)
      stopHashing(*hashing);
    else
      current_.sha256 = finishHashing(*hashing);
  }

  // The run's row, its distribution's rows and, for a run that completed,
  // the version of its particle file it read: listed with this run, or with
  // the runs before that read the same version.
  void runEnded(const EndedRun& run) override {
    page_.runs.push_back(run.row());
    const PageParticleFile file = std::exchange(current_, PageParticleFile{});
    const std::optional<os::FileState> state = std::exchange(currentState_, std::nullopt);
    if (!run.completed()) return;
    const RunDistribution& distribution = run.distribution();
    const std::size_t realizations = distribution.rows.size() - 1;
    if (realizations > mostPageRealizationRows) pageRowsLeftOut_ = true;
    const std::size_t first = realizations > mostPageRealizationRows ? realizations : 0;
    for (std::size_t row = first; row < distribution.rows.size(); ++row)
      page_.distribution.rows.push_back(
          distributionFields(run.settings(), realizationLabel(distribution, row),
                             distribution.rows[row], distribution.unit, distribution.reds[row]));
    if (PageParticleFile* version = listed(file.path, state)) {
      version->runs.push_back(run.settings());
      return;
    }
    page_.files.push_back(file);
    page_.files.back().records = run.row().figures->particles;
    page_.files.back().runs = {run.settings()};
    states_.push_back(state);
  }

  void batchFinished(const FinishedBatch& batch) override {
    page_.pictureSvg = dosePictureSvg(batch.picture);
    if (pageRowsLeftOut_)
      page_.distributionNote = "Runs of more than " + std::to_string(mostPageRealizationRows) +
                               " realizations show only their row of all particles here; the "
                               "distribution table (--distribution) holds every realization's row.";
    page_.warnings = batch.warnings;
    writeOutputFile(file_, reportPageHtml(page_));
    finishOutputFile(file_);
  }

 private:
  std::string name_;
  OutputFile file_;
  ReportPage page_;
  bool pageRowsLeftOut_ = false;               // a run's realization rows were left off the page
  // The version of page_.files[i] that was read: a file in another state
  // is another version, listed again; one with no state (a pipe, a FIFO,
  // a device) is listed for each run, since each read it afresh.
  std::vector<std::optional<os::FileState>> states_;
  std::unique_ptr<ParticleFileHash> hashing_;  // of the current run's particle file, if new
  PageParticleFile current_;                   // the current run's file as the page lists it
  std::optional<os::FileState> currentState_;

  PageParticleFile* listed(const std::string& path, const std::optional<os::FileState>& state) {
    if (!state) return nullptr;
    for (std::size_t i = 0; i < page_.files.size(); ++i)
      if (page_.files[i].path == path && states_[i] == state) return &page_.files[i];
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<BatchOutput> reportPageOutput(const std::string& name,
                                              const BatchOptions& options) {
  return std::make_unique<ReportPageOutput>(name, options);
}
