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
#include "output/convergence_table.h"
#include "output/distribution_table.h"
#include "output/dose_picture.h"
#include "output/output_file.h"
#include "output/report_page.h"
#include "run/batch_outputs.h"
#include "run/particle_file_hash.h"
#include "run/red_bias_plan.h"

namespace {

// A report page shows each realization's row only for runs of up to this
// many realizations (and every run's "all" row), so that a run of ten
// thousand realizations does not make a document of a thousand pages; the
// distribution table holds them all.
constexpr std::size_t mostPageRealizationRows = 200;

// Drawn once, after the last run, and written whole then
// (replaceOutputFile), so that an interrupted or failed batch leaves an
// earlier page as it was. Each particle file is hashed the first time a run
// reads it, beside the run's reading; a hash that fails fails its run, whose
// figures the page could not tie to the file's bytes.
class ReportPageOutput final : public BatchOutput {
 public:
  ReportPageOutput(const std::string& name, const BatchOptions& options)
      : name_(name), bootstrap_(options.bootstrap > 0), below_(!options.below.empty()) {
    page_.version = versionText();
    page_.version.pop_back();  // its line end
    page_.commandLine = commandLineText("uvred", options.arguments);
    page_.summaryColumns = summaryColumnsOf(options);
    page_.distribution.header = distributionHeaderFields(options.below);
    if (!options.convergence.empty())
      page_.convergence.header = convergenceHeaderFields(bootstrap_);
  }

  std::vector<PlannedFile> plannedFiles() const override {
    if (name_ == "-") return {};
    return {plannedByName(FileRole::ReportPage, name_, shownAs(FileRole::ReportPage))};
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  bool drawsPicture() const override { return true; }
  void open() override { refuseMissingFolder(name_); }

  void particleFileOpened(const RunState& run) override {
    const std::string path = fullPathOf(run.particleName);
    if (std::find(hashedPaths_.begin(), hashedPaths_.end(), path) != hashedPaths_.end()) return;
    hashedFile_ = PageParticleFile{};
    hashedFile_.name = trimmedName(run.settings.particleFileName);
    hashedFile_.path = path;
    hashedFile_.size = os::fileSize(run.particleFd);
    hashedFile_.modifiedKnown = os::modificationTime(run.particleFd, hashedFile_.modified);
    hashing_ = std::make_unique<ParticleFileHash>();
    startHashing(*hashing_, run.particleName, path, run.particleFd);
  }

  // The hash is waited for even when the run failed.
  void particleFileDone() override {
    if (!hashing_) {
      hashedFile_ = PageParticleFile{};
      return;
    }
    const std::unique_ptr<ParticleFileHash> hashing = std::move(hashing_);
    hashedFile_.sha256 = finishHashing(*hashing);
  }

  // The run's row, its distribution's rows and, for a run that completed on
  // a particle file not listed yet, that file.
  void runEnded(const EndedRun& run) override {
    page_.runs.push_back(run.row());
    biasReferences_.push_back(run.biasReference());
    if (!run.completed()) return;
    if (!page_.convergence.header.empty()) {
      const RunConvergence& convergence = run.convergence();
      for (std::vector<std::string>& fields :
           convergenceFields(run.settings(), run.row().modelCode, convergence.convergence,
                             convergence.bootstrap, bootstrap_))
        page_.convergence.rows.push_back(std::move(fields));
      page_.particlesNeeded.push_back(
          particlesNeededSentence(run.settings(), convergence.convergence));
    }
    const RunDistribution& distribution = run.distribution();
    const std::size_t realizations = distribution.rows.size() - 1;
    if (realizations > mostPageRealizationRows) pageRowsLeftOut_ = true;
    const std::size_t first = realizations > mostPageRealizationRows ? realizations : 0;
    const std::vector<std::vector<double>> none(distribution.rows.size());
    const std::vector<std::vector<double>>& below = below_ ? run.fractionsBelow() : none;
    for (std::size_t row = first; row < distribution.rows.size(); ++row)
      page_.distribution.rows.push_back(distributionFields(
          run.settings(), realizationLabel(distribution, row), distribution.rows[row],
          distribution.unit, distribution.reds[row], below[row]));
    if (hashedFile_.sha256.empty()) return;
    hashedFile_.records = run.row().figures->particles;
    hashedPaths_.push_back(hashedFile_.path);
    page_.files.push_back(hashedFile_);
  }

  void batchFinished(const FinishedBatch& batch) override {
    for (std::size_t r = 0; r < page_.runs.size(); ++r)
      if (const std::optional<std::size_t>& reference = biasReferences_[r];
          reference && *reference < page_.runs.size())
        page_.runs[r].redBias = redBiasOfRows(page_.runs[r], page_.runs[*reference]);
    page_.pictureSvg = dosePictureSvg(batch.picture);
    if (pageRowsLeftOut_)
      page_.distributionNote = "Runs of more than " + std::to_string(mostPageRealizationRows) +
                               " realizations show only their row of all particles here; the "
                               "distribution table (--distribution) holds every realization's row.";
    page_.warnings = batch.warnings;
    replaceOutputFile(name_, reportPageHtml(page_));
  }

 private:
  std::string name_;
  bool bootstrap_;
  bool below_;
  ReportPage page_;
  std::vector<std::optional<std::size_t>> biasReferences_;  // of page_.runs
  bool pageRowsLeftOut_ = false;               // a run's realization rows were left off the page
  std::vector<std::string> hashedPaths_;       // of the particle files on the page
  std::unique_ptr<ParticleFileHash> hashing_;  // of the current run's particle file, if new
  PageParticleFile hashedFile_;                // the current run's file as the page lists it
};

}  // namespace

std::unique_ptr<BatchOutput> reportPageOutput(const std::string& name,
                                              const BatchOptions& options) {
  return std::make_unique<ReportPageOutput>(name, options);
}
