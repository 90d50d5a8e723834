/*
 * Hands a batch's outputs the figures of one ended run, working out the costly ones when first
 * asked for and keeping them, so that several outputs share one computation. The doses come
 * through completedRun(), on which the other figures build. Asking for the distribution also draws
 * the run into the shared picture, where there is one, and may draw on the convergence in turn.
 * runDistributionFields then turns one row of these figures into table fields.
 */
#include "run/batch_output.h"

#include <stdexcept>
#include <utility>

#include "dose/fractions_below.h"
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

// A failed run comes without the function that gives its doses, so callers must check for failure
// before asking for anything built on them.
const CompletedRun& EndedRun::completedRun() const {
  if (!completed_) throw std::logic_error("the doses of a run that failed");
  if (!completedRun_) completedRun_ = completed_();
  return *completedRun_;
}

const RunDistribution& EndedRun::distribution() const {
  // Compared with the size after drawing: a second call, or a run that added nothing to the
  // picture, leaves the last entry's series alone.
  const std::size_t drawnBefore = picture_ != nullptr ? picture_->drawing.runs.size() : 0;
  const RunDistribution* described = described_;
  if (described != nullptr) {
    // Without drawn_, each further output asking for the distribution would add the run to the
    // picture again.
    if (picture_ != nullptr && !drawn_ && completed_)
      drawDescribedRun(*picture_, completedRun(), *described);
    drawn_ = true;
  } else {
    // Here distributionOfRun is given the picture itself, so keeping its result also keeps a later
    // call from passing the picture again.
    if (!distribution_) distribution_ = distributionOfRun(completedRun(), threads_, picture_);
    described = &*distribution_;
  }
  // A run just drawn on a particle file with particles: its series beside it.
  if (picture_ != nullptr && questions != nullptr && !questions->convergence.empty() &&
      picture_->drawing.runs.size() > drawnBefore)
    picture_->drawing.runs.back().convergence = pictureSeriesOf(convergence().convergence);
  return *described;
}

const RunConvergence& EndedRun::convergence() const {
  if (!convergence_) {
    ConvergenceAsked asked;
    if (questions != nullptr) {
      asked.precision = questions->precision;
      asked.bootstrap = questions->bootstrap;
      asked.seed = questions->seed;
    }
    convergence_ = convergenceOfRun(completedRun(), row_.modelCode, row_.coefficientA,
                                    row_.coefficientB, asked, threads_);
  }
  return *convergence_;
}

// Unlike the other figures this one is not kept here: each call goes through timesDistribution
// again.
std::vector<DoseDistribution> EndedRun::residence() const {
  return timesDistribution(completedRun(), threads_);
}

const std::string& EndedRun::particlePath() const { return completedRun().particlePath; }

const std::vector<std::vector<double>>& EndedRun::fractionsBelow() const {
  if (!fractionsBelow_) {
    const CompletedRun& run = completedRun();
    // The leading :: reaches the free function, since the plain name would find this member.
    fractionsBelow_ = ::fractionsBelow(
        run.columns, questions != nullptr ? questions->below : std::vector<double>{}, threads_,
        run.stored);
  }
  return *fractionsBelow_;
}

// `row` indexes the distribution's rows, its reds and the fractions alike, so it must be within
// all three.
std::vector<std::string> runDistributionFields(const EndedRun& run, std::size_t row, bool study) {
  const RunDistribution& distribution = run.distribution();
  const bool below = run.questions != nullptr && !run.questions->below.empty();
  std::vector<std::string> fields = distributionFields(
      run.settings(), realizationLabel(distribution, row), distribution.rows[row],
      distribution.unit, distribution.reds[row], distribution.stored,
      below ? run.fractionsBelow()[row] : std::vector<double>{});
  // The first field becomes the settings file and two more follow it, so every later field moves
  // two places on.
  if (study) {
    const SummaryRow& summary = run.row();
    fields[0] = summary.settings;
    fields.insert(
        fields.begin() + 1,
        {summary.organism.empty() ? summary.settings : summary.organism, summary.particleFile});
  }
  return fields;
}
