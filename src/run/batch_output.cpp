#include "run/batch_output.h"

EndedRun::EndedRun(const std::string& settings, const RunState& run,
                   const std::optional<RunFailure>& failure, const SummaryRow& row, int threads,
                   RunsPicture* picture)
    : settings_(settings),
      run_(run),
      failure_(failure),
      row_(row),
      threads_(threads),
      picture_(picture) {}

const RunDistribution& EndedRun::distribution() const {
  if (!distribution_)
    distribution_ = distributionOfRun(completedRunOf(settings_, run_), threads_, picture_);
  return *distribution_;
}
