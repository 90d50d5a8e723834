#include "run/batch_output.h"

#include <stdexcept>
#include <utility>

#include "output/distribution_table.h"

EndedRun::EndedRun(const std::string& settings, const SummaryRow& row,
                   const std::optional<RunFailure>& failure,
                   std::function<CompletedRun()> completed, const RunDistribution* described,
                   int threads, RunsPicture* picture)
    : settings_(settings),
      row_(row),
      failure_(failure),
      completed_(std::move(completed)),
      described_(described),
      threads_(threads),
      picture_(picture) {}

const RunDistribution& EndedRun::distribution() const {
  if (described_ != nullptr) {
    if (picture_ != nullptr && !drawn_ && completed_)
      drawDescribedRun(*picture_, completed_(), *described_);
    drawn_ = true;
    return *described_;
  }
  if (!completed_) throw std::logic_error("the distribution of a run that failed");
  if (!distribution_) distribution_ = distributionOfRun(completed_(), threads_, picture_);
  return *distribution_;
}

std::vector<std::string> runDistributionFields(const EndedRun& run, std::size_t row, bool study) {
  const RunDistribution& distribution = run.distribution();
  std::vector<std::string> fields = distributionFields(
      run.settings(), realizationLabel(distribution, row), distribution.rows[row],
      distribution.unit, distribution.reds[row], distribution.stored);
  if (study) {
    const SummaryRow& summary = run.row();
    fields[0] = summary.settings;
    fields.insert(
        fields.begin() + 1,
        {summary.organism.empty() ? summary.settings : summary.organism, summary.particleFile});
  }
  return fields;
}
