/*
 * Two steps serve the outputs: one gathers a run's convergence figures and optional bootstrap
 * interval, the other turns the convergence into plain series of numbers for drawing. The
 * bootstrap does not enter the second step. Small checks beside them bound what may be asked for,
 * but the calculation does not call them, so callers apply them first.
 */
#include "run/run_convergence.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "base/fatal_error.h"

// NaN fails the first comparison and so is refused.
bool precisionAllowed(double percent) { return percent > 0.0 && percent <= 100.0; }

bool resamplingsAllowed(long long count) { return count >= 1 && count <= mostBootstrapReplicates; }

std::string resamplingsWanted() {
  return "is not a number of resamplings from 1 to " + std::to_string(mostBootstrapReplicates);
}

RunConvergence convergenceOfRun(const CompletedRun& run, ModelCode modelCode, float a, float b,
                                const ConvergenceAsked& asked, int threads) {
  RunConvergence result;
  // A series gathered during evaluation spares a pass over the doses; model, coefficients and
  // threads then matter only to the bootstrap, which reads the columns either way.
  result.convergence = run.series != nullptr
                           ? convergenceOfSeries(run.columns.data(), run.columns.size(),
                                                 *run.series, asked.precision)
                           : convergenceOf(run.columns.data(), run.columns.size(), modelCode, a, b,
                                           asked.precision, threads, run.stored);
  if (asked.bootstrap > 0) {
    // Only the bootstrap's allocation failure is reworded here; one from the convergence above
    // leaves as std::bad_alloc.
    try {
      result.bootstrap = bootstrapMeanRed(run.columns.data(), run.columns.size(), modelCode, a, b,
                                          asked.bootstrap, asked.seed, threads, run.stored);
    } catch (const std::bad_alloc&) {
      int64_t particles = 0;
      // Summed in 64 bits, a negative count adding nothing.
      for (const DoseColumn& column : run.columns) particles += std::max(column.count, 0);
      throw FatalError{FailureKind::OutOfMemory, run.particlePath,
                       "the surviving fractions of its " + std::to_string(particles) +
                           " particles (" + std::to_string(particles * 4) +
                           " bytes) for the bootstrap of " + run.settings};
    }
  }
  return result;
}

// Throws std::out_of_range when there are no levels, as the first one's mean RED is the base of
// every percentage.
PictureConvergence pictureSeriesOf(const Convergence& convergence) {
  PictureConvergence series;
  series.precision = convergence.precision;
  const double none = std::numeric_limits<double>::quiet_NaN();
  const double mean = std::fabs(static_cast<double>(convergence.levels.at(0).meanRed));
  const auto percent = [&](double halfWidth) {
    // With a mean RED of -0.5, a half-width of 0.01 gives 2; a mean of zero or NaN gives NaN
    // instead of a division by zero.
    return mean > 0.0 ? 100.0 * halfWidth / mean : none;
  };
  for (const ConvergenceLevel& level : convergence.levels) {
    series.particles.push_back(static_cast<double>(level.particles) /
                               static_cast<double>(convergence.realizations));
    // NaN holds the place of a level without a summary, so the three lists keep matching indices.
    series.halfWidths.push_back(level.summary ? percent(level.summary->halfWidth) : none);
    series.deltaHalfWidths.push_back(percent(level.deltaCi95));
  }
  if (convergence.needed) series.needed = convergence.needed->perRealization;
  if (convergence.neededByDelta) series.neededByDelta = convergence.neededByDelta->perRealization;
  return series;
}
