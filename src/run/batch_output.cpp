#include "run/batch_output.h"

#include "dose/fractions_below.h"

EndedRun::EndedRun(const std::string& settings, const RunState& run,
                   const std::optional<RunFailure>& failure, const SummaryRow& row,
                   const BatchOptions& options, Place place, int threads, RunsPicture* picture)
    : settings_(settings),
      run_(run),
      failure_(failure),
      row_(row),
      options_(options),
      place_(place),
      threads_(threads),
      picture_(picture) {}

const CompletedRun& EndedRun::completedRun() const {
  if (!completed_) completed_ = completedRunOf(settings_, run_);
  return *completed_;
}

const RunDistribution& EndedRun::distribution() const {
  if (distribution_) return *distribution_;
  const std::size_t drawnBefore = picture_ != nullptr ? picture_->drawing.runs.size() : 0;
  distribution_ = distributionOfRun(completedRun(), threads_, picture_);
  // A run drawn on a particle file with particles: its series beside it.
  if (picture_ != nullptr && !options_.convergence.empty() &&
      picture_->drawing.runs.size() > drawnBefore)
    picture_->drawing.runs.back().convergence = pictureSeriesOf(convergence().convergence);
  return *distribution_;
}

const RunConvergence& EndedRun::convergence() const {
  if (!convergence_) {
    ConvergenceAsked asked;
    asked.precision = options_.precision;
    asked.bootstrap = options_.bootstrap;
    asked.seed = options_.seed;
    convergence_ =
        convergenceOfRun(completedRun(), run_.settings.modelCode, run_.settings.coefficientA,
                         run_.settings.coefficientB, asked, threads_);
  }
  return *convergence_;
}

const std::vector<std::vector<double>>& EndedRun::fractionsBelow() const {
  if (!fractionsBelow_)
    fractionsBelow_ = ::fractionsBelow(completedRun().columns, options_.below, threads_);
  return *fractionsBelow_;
}
