// Whether a run has enough particles: how far its RED would move with
// others, from the particles themselves, and how many a realization needs
// for a given precision.
//
// The delta method: a realization's RED is a function g of its mean
// surviving fraction m, whose standard error from n particles is
// s_f / sqrt(n) (for weighted particles that of the ratio sum(w f) / sum(w),
// sqrt(n / (n - 1) * sum(w^2 (f - m)^2)) / sum(w), which is the same for
// equal weights); the RED's standard error is |g'(m)| times that. Over R
// realizations, the mean RED's is sqrt(sum of their squares) / R.
//
// The subsample series: the same figures from the first ceil(n / 2^k)
// particles of each realization in file order, k = 0, 1, ... while the
// smallest realization keeps at least fewestSeriesParticles, so that the
// series is the same on every run and needs no random numbers. Each size's
// REDs are worked out exactly as the report's are from that many particles.
//
// The particles needed for a half-width of P% of the mean RED follow from
// the 1/sqrt(n) law, h(n) = c / sqrt(n), fitted to the series: log c is the
// mean of log h + (1/2) log n over its sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "dose/dose_columns.h"
#include "dose/dose_unit.h"
#include "dose/model_code.h"
#include "dose/realization_result.h"
#include "dose/statistics.h"

inline constexpr int32_t fewestSeriesParticles = 50;

// One size of the series; level 0 is the run itself.
struct ConvergenceLevel {
  int32_t level = 0;      // k
  int64_t particles = 0;  // over all realizations
  int32_t minParticles = 0;
  int32_t maxParticles = 0;
  float meanRed = 0.0f;  // as the report's mean; with one realization its RED
  // With two or more realizations whose REDs are all finite: the report's
  // figures at this size, and beside its t the exact quantile's.
  std::optional<RunSummary> summary;
  float tExact = 0.0f;
  float ci95Exact = 0.0f;
  // The delta method's: the RMS of the realizations' standard errors (the
  // spread between realizations the particles alone explain), the mean RED's
  // standard error and z(0.975) times it. NaN where a realization has fewer
  // than two particles or a RED that is not finite.
  float deltaSd = 0.0f;
  float deltaSe = 0.0f;
  float deltaCi95 = 0.0f;
};

// The particles per realization for the half-width asked, from the law
// fitted to one of the series' half-widths, rounded up.
struct ParticlesNeeded {
  double perRealization = 0.0;
  int32_t sizesFitted = 0;  // the series' sizes with a half-width above 0
};

struct Convergence {
  int32_t realizations = 0;
  double precision = 1.0;                // the half-width asked, in percent of the mean RED
  std::vector<ConvergenceLevel> levels;  // level 0 first
  // From the report's half-width across realizations (two or more of them)
  // and from the delta method's; none where no size has a half-width above
  // 0 or the mean RED is 0 or not finite.
  std::optional<ParticlesNeeded> needed;
  std::optional<ParticlesNeeded> neededByDelta;
};

// The series of the columns (realization 1 first, each with at least one
// particle) of a run that completed under one of the two models, on up to
// `threads` threads, the same whatever the threads. A size whose surviving
// fractions sum to 0 in a realization has an infinite RED there, and no
// summary; nothing stops. `precision` is in percent, above 0; the doses are
// in `stored`.
Convergence convergenceOf(const DoseColumn* columns, std::size_t count, ModelCode modelCode,
                          float a, float b, double precision, int threads,
                          DoseUnit stored = DoseUnit::JoulePerSquareMetre);

// The same from the realizations' figures at every size, gathered while the
// run itself was evaluated, so that the surviving fractions are worked out
// once: the run's evaluation takes seriesEvaluation, and convergenceOf is
// convergenceOfSeries on a pass of its own.
struct SizeFigures {
  float red = 0.0f;            // the realization's RED at that size
  double standardError = 0.0;  // the delta method's; NaN where it has none
};
struct ConvergenceSeries {
  int32_t levels = 0;                // of the series (seriesLevelsOf)
  std::vector<SizeFigures> figures;  // realization r's level k at (r - 1) * levels + k
};

// The series' sizes for these columns: 1 and more.
int32_t seriesLevelsOf(const DoseColumn* columns, std::size_t count);

// An evaluation of the run's realizations (evaluateRealizations) that gives
// each realization's result as evaluateColumn does, bit for bit, and puts
// its figures at every size in `series`, sized for the run's realizations
// and its levels (seriesLevelsOf of all its columns).
ColumnEvaluation seriesEvaluation(ModelCode modelCode, float a, float b, DoseUnit stored,
                                  ConvergenceSeries& series);

Convergence convergenceOfSeries(const DoseColumn* columns, std::size_t count,
                                const ConvergenceSeries& series, double precision);

// The 1/sqrt(n) law through the points (n[i], h[i]) whose h is finite and
// above 0, solved for h(n) = target: none without such a point or without a
// target above 0.
std::optional<ParticlesNeeded> particlesForHalfWidth(const std::vector<double>& n,
                                                     const std::vector<double>& h, double target);
