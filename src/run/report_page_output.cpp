#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/file_name.h"
#include "base/os.h"
#include "output/convergence_table.h"
#include "output/dose_picture.h"
#include "output/output_file.h"
#include "output/report_page.h"
#include "run/batch_outputs.h"
#include "run/particle_file_hash.h"
#include "run/red_bias_plan.h"

namespace {

// The time the page says it was made: SOURCE_DATE_EPOCH where it is set to
// a count of seconds (as reproducible builds set it, so that two pages of
// the same batch are the same bytes), else the clock's.
long long pageTime() {
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
    long long seconds = 0;
    const char* const end = fixed + std::strlen(fixed);
    const auto [stop, error] = std::from_chars(fixed, end, seconds);
    if (error == std::errc() && stop == end && stop != fixed) return seconds;
  }
  return static_cast<long long>(std::time(nullptr));
}

// A report page shows each realization's row only for runs of up to this
// many realizations (and every run's "all" row), so that a run of ten
// thousand realizations does not make a document of a thousand pages; the
// distribution table holds them all.
constexpr std::size_t mostPageRealizationRows = 200;

// Opened before the first run through a new file beside it (output_file.h),
// drawn once after the last run and put in place then, so that an
// interrupted or failed batch leaves an earlier page as it was. The batch
// hashes each version of each particle file the first time a run reads it
// (namesFiles, particle_file_hash.h), beside the run's reading; the page
// lists each version with the runs that read it.
class ReportPageOutput final : public BatchOutput {
 public:
  ReportPageOutput(const std::string& name, const BatchOptions& options, bool study) : name_(name) {
    page_.version = versionText();
    page_.version.pop_back();  // its line end
    page_.commandLine = commandLineText("uvred", options.arguments);
    page_.columns = summaryColumnsOf(options, study);
    page_.below = options.below;
    page_.convergence = !options.convergence.empty();
    page_.bootstrap = options.bootstrap > 0;
  }

  std::vector<PlannedFile> plannedFiles() const override {
    return plannedOutputFile(FileRole::ReportPage, name_);
  }
  bool writesStandardOutput() const override { return name_ == "-"; }
  bool drawsPicture() const override { return true; }
  bool namesFiles() const override { return true; }
  void open() override { file_ = openOutputFile(name_); }

  // The run's row, its distribution's rows and, for a run that completed on
  // a version of a particle file not listed yet, that version.
  void runEnded(const EndedRun& run) override {
    page_.runs.push_back(run.row());
    biasReferences_.push_back(run.biasReference);
    if (!run.completed()) return;
    if (page_.convergence) {
      const RunConvergence& convergence = run.convergence();
      page_.convergences.push_back(
          {runName(run), run.distribution().unit, convergence.convergence, convergence.bootstrap});
      page_.particlesNeeded.push_back(
          particlesNeededSentence(run.settings(), convergence.convergence, PlusMinus::Sign));
    }
    const RunDistribution& distribution = run.distribution();
    const std::size_t realizations = distribution.rows.size() - 1;
    if (realizations > mostPageRealizationRows) pageRowsLeftOut_ = true;
    const std::size_t first = realizations > mostPageRealizationRows ? realizations : 0;
    const bool below = run.questions != nullptr && !run.questions->below.empty();
    for (std::size_t row = first; row < distribution.rows.size(); ++row)
      page_.distribution.push_back({runName(run), run.row().particleFile,
                                    realizationLabel(distribution, row), distribution.rows[row],
                                    distribution.reds[row], distribution.unit, distribution.stored,
                                    below ? run.fractionsBelow()[row] : std::vector<double>{}});
    // Each version of a particle file with the runs that read it.
    if (run.listedFile != nullptr) {
      page_.files.push_back(*run.listedFile);
      fileKeys_.push_back(run.particleKey);
    }
    const auto version = std::find(fileKeys_.begin(), fileKeys_.end(), run.particleKey);
    if (version != fileKeys_.end())
      page_.files[static_cast<std::size_t>(version - fileKeys_.begin())].runs.push_back(
          run.settings());
  }

  void batchFinished(const FinishedBatch& batch) override {
    for (std::size_t r = 0; r < page_.runs.size(); ++r)
      if (const std::optional<std::size_t>& reference = biasReferences_[r];
          reference && *reference < page_.runs.size())
        page_.runs[r].redBias = redBiasOfRows(page_.runs[r], page_.runs[*reference]);
    page_.madeAt = pageTime();
    page_.unit = batch.picture.unit;
    page_.pictureSvg = drawDosePicture(batch.picture, PictureMedium::Sheet).svg;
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
  std::vector<std::optional<std::size_t>> biasReferences_;  // of page_.runs
  bool pageRowsLeftOut_ = false;       // a run's realization rows were left off the page
  std::vector<std::string> fileKeys_;  // the particleKey of each of page_.files

  // The run as the page's tables name it: by its organism in a study.
  std::string runName(const EndedRun& run) const {
    const SummaryRow& row = run.row();
    return page_.columns.study && !row.organism.empty() ? row.organism : run.settings();
  }
};

}  // namespace

std::unique_ptr<BatchOutput> reportPageOutput(const std::string& name, const BatchOptions& options,
                                              bool study) {
  return std::make_unique<ReportPageOutput>(name, options, study);
}
