// One pass over each realization's particles gives every size of the series:
// the sizes are the realization's first particles, so each is a snapshot of
// the running sums as the pass goes by. The spread of the surviving fractions
// is summed about the realization's first fraction rather than about 0, so
// that nearly equal fractions keep their digits.
#include "dose/convergence.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>

#include "base/worker_threads.h"
#include "dose/dose_response.h"
#include "dose/realization_result.h"
#include "dose/student_t.h"

static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must not carry excess precision");

namespace {

constexpr double noFigure = std::numeric_limits<double>::quiet_NaN();
const double ln10 = std::log(10.0);

// The particles at level k of a realization of n: ceil(n / 2^k).
int32_t sizeAt(int32_t n, int32_t level) {
  const int64_t step = int64_t{1} << level;
  return static_cast<int32_t>((int64_t{n} + step - 1) / step);
}

// |dRED/dm| at the realization's mean m: the RED is (A - log10 m) / B under
// the linear model and B L^2 + A L with L = -log10 m under the quadratic one.
double redSlope(double mean, float logInactivation, ModelCode modelCode, float a, float b) {
  const double perLog = modelCode == ModelCode::Linear
                            ? 1.0 / static_cast<double>(b)
                            : 2.0 * static_cast<double>(b) * logInactivation + a;
  return std::fabs(perLog) / (mean * ln10);
}

// The sums of one pass, and what they give at the count reached.
class RunningFractions {
 public:
  RunningFractions(ModelCode modelCode, float a, float b, bool weighted)
      : modelCode_(modelCode), a_(a), b_(b), weighted_(weighted) {}

  // Where every particle weighs 1, weight * x is x and the sums of the
  // weights and of their squares are the count (exact in a double): three
  // sums run instead of seven, and the figures are the same bits.
  void add(double fraction) {
    if (count_ == 0) shift_ = fraction;
    ++count_;
    sum_ = static_cast<float>(static_cast<double>(sum_) + fraction);  // as the report's
    const double off = fraction - shift_;
    offSum_ += off;
    squareOffSquares_ += off * off;
  }

  void add(double fraction, double weight) {
    if (count_ == 0) shift_ = fraction;
    ++count_;
    sum_ = static_cast<float>(static_cast<double>(sum_) + fraction);  // as the report's
    weightedSum_ += weight * fraction;
    weightSum_ += weight;
    const double off = fraction - shift_;
    const double square = weight * weight;
    offSum_ += weight * off;
    squareWeights_ += square;
    squareOffSum_ += square * off;
    squareOffSquares_ += square * off * off;
  }

  // The mean surviving fraction as the report forms it.
  double mean() const {
    return weighted_ ? static_cast<double>(static_cast<float>(weightedSum_ / weightSum_))
                     : static_cast<double>(sum_) / static_cast<double>(count_);
  }

  SizeFigures figures() const {
    const double n = static_cast<double>(count_);
    const double mean = this->mean();
    SizeFigures size;
    size.standardError = noFigure;
    if (mean == 0.0) {
      size.red = std::numeric_limits<float>::infinity();
      return size;
    }
    if (std::isnan(mean)) {
      size.red = std::numeric_limits<float>::quiet_NaN();
      return size;
    }
    const RealizationResult result = resultOfMean(1, count_, mean, modelCode_, a_, b_);
    size.red = result.red;
    if (count_ < 2 || !std::isfinite(result.red)) return size;
    const double weightSum = weighted_ ? weightSum_ : n;
    const double squareWeights = weighted_ ? squareWeights_ : n;
    const double squareOffSum = weighted_ ? squareOffSum_ : offSum_;
    const double meanOff = offSum_ / weightSum;
    const double spread = std::max(
        0.0, squareOffSquares_ - 2.0 * meanOff * squareOffSum + meanOff * meanOff * squareWeights);
    const double variance = n / (n - 1.0) * spread / (weightSum * weightSum);
    size.standardError =
        redSlope(mean, result.logInactivation, modelCode_, a_, b_) * std::sqrt(variance);
    return size;
  }

 private:
  ModelCode modelCode_;
  float a_;
  float b_;
  bool weighted_;
  int32_t count_ = 0;
  double shift_ = 0.0;
  float sum_ = 0.0f;
  double weightedSum_ = 0.0;
  double weightSum_ = 0.0;
  double offSum_ = 0.0;
  double squareWeights_ = 0.0;
  double squareOffSum_ = 0.0;
  double squareOffSquares_ = 0.0;
};

// Column c's figures at every level, level 0 first; the sums of the whole
// column, for its result.
RunningFractions columnFigures(const DoseColumn& column, int32_t levels, ModelCode modelCode,
                               float a, float b, DoseUnit stored, SizeFigures* out) {
  RunningFractions running(modelCode, a, b, column.weights != nullptr);
  int32_t level = levels - 1;  // the smallest size is reached first
  int32_t next = sizeAt(column.count, level);
  for (int32_t p = 0; p < column.count; ++p) {
    const double fraction = powerOfTen(survivalExponent(modelCode, a, b, column.doses[p], stored));
    if (column.weights != nullptr)
      running.add(fraction, column.weights[p]);
    else
      running.add(fraction);
    // Sizes of neighbouring levels may be equal for tiny counts.
    while (p + 1 == next) {
      out[level] = running.figures();
      if (level == 0) break;
      next = sizeAt(column.count, --level);
    }
  }
  return running;
}

ConvergenceLevel levelOf(int32_t level, const DoseColumn* columns, std::size_t count,
                         const std::vector<SizeFigures>& figures, int32_t levels) {
  ConvergenceLevel row;
  row.level = level;
  const auto n = static_cast<int32_t>(count);
  std::vector<float> reds(count);
  RunningMeanRed mean(n);
  double squares = 0.0;
  row.minParticles = std::numeric_limits<int32_t>::max();
  for (std::size_t c = 0; c < count; ++c) {
    const int32_t size = sizeAt(columns[c].count, level);
    row.particles += size;
    row.minParticles = std::min(row.minParticles, size);
    row.maxParticles = std::max(row.maxParticles, size);
    const SizeFigures& one =
        figures[c * static_cast<std::size_t>(levels) + static_cast<std::size_t>(level)];
    reds[c] = one.red;
    mean.add(one.red);
    squares += one.standardError * one.standardError;
  }
  row.meanRed = mean.mean();
  const bool finite =
      std::all_of(reds.begin(), reds.end(), [](float red) { return std::isfinite(red); });
  if (n >= 2 && finite) {
    row.summary = summarizeRealizations(reds.data(), n);
    row.tExact = studentT975(n - 1);
    row.ci95Exact =
        static_cast<float>(static_cast<double>(row.tExact) * row.summary->standardError);
  }
  row.deltaSd = static_cast<float>(std::sqrt(squares / n));
  const double se = std::sqrt(squares) / n;
  row.deltaSe = static_cast<float>(se);
  row.deltaCi95 = static_cast<float>(normalQuantile975 * se);
  return row;
}

}  // namespace

std::optional<ParticlesNeeded> particlesForHalfWidth(const std::vector<double>& n,
                                                     const std::vector<double>& h, double target) {
  if (!(target > 0.0) || !std::isfinite(target)) return std::nullopt;
  double logC = 0.0;
  int32_t points = 0;
  for (std::size_t i = 0; i < n.size() && i < h.size(); ++i) {
    if (!(h[i] > 0.0) || !std::isfinite(h[i])) continue;
    logC += std::log(h[i]) + 0.5 * std::log(n[i]);
    ++points;
  }
  if (points == 0) return std::nullopt;
  const double c = std::exp(logC / points);
  ParticlesNeeded needed;
  // Rounded up, less the few units in the last place that the logarithms
  // and the exponential leave on a count that comes out whole.
  const double count = (c / target) * (c / target);
  needed.perRealization = std::ceil(count - count * 1e-12);
  needed.sizesFitted = points;
  return needed;
}

int32_t seriesLevelsOf(const DoseColumn* columns, std::size_t count) {
  int32_t fewest = std::numeric_limits<int32_t>::max();
  for (std::size_t c = 0; c < count; ++c) fewest = std::min(fewest, columns[c].count);
  int32_t levels = 1;
  while (levels < 31 && sizeAt(fewest, levels) >= fewestSeriesParticles) ++levels;
  return levels;
}

ColumnEvaluation seriesEvaluation(ModelCode modelCode, float a, float b, DoseUnit stored,
                                  ConvergenceSeries& series) {
  return [modelCode, a, b, stored, &series](const DoseColumn& column, int32_t realization) {
    // What has no series (no particles, a model without a RED) fails or
    // ends as its own evaluation does.
    if (column.count < 1 || !redUnitOf(modelCode))
      return evaluateColumn(column, realization, modelCode, a, b, stored);
    const auto levels = static_cast<std::size_t>(series.levels);
    const RunningFractions running =
        columnFigures(column, series.levels, modelCode, a, b, stored,
                      series.figures.data() + static_cast<std::size_t>(realization - 1) * levels);
    return resultOfMean(realization, column.count, running.mean(), modelCode, a, b);
  };
}

Convergence convergenceOf(const DoseColumn* columns, std::size_t count, ModelCode modelCode,
                          float a, float b, double precision, int threads, DoseUnit stored) {
  ConvergenceSeries series;
  series.levels = seriesLevelsOf(columns, count);
  series.figures.resize(count * static_cast<std::size_t>(series.levels));
  int64_t doses = 0;
  for (std::size_t c = 0; c < count; ++c) doses += std::max(columns[c].count, 0);
  std::mutex failureLock;
  std::exception_ptr failure;
  runTasks(threadsForDoses(threads, doses), count, [&](std::size_t c, int) {
    try {
      columnFigures(columns[c], series.levels, modelCode, a, b, stored,
                    series.figures.data() + c * static_cast<std::size_t>(series.levels));
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
  return convergenceOfSeries(columns, count, series, precision);
}

Convergence convergenceOfSeries(const DoseColumn* columns, std::size_t count,
                                const ConvergenceSeries& series, double precision) {
  Convergence convergence;
  convergence.realizations = static_cast<int32_t>(count);
  convergence.precision = precision;
  const int32_t levels = series.levels;
  std::vector<double> sizes;
  std::vector<double> halfWidths;
  std::vector<double> deltaHalfWidths;
  for (int32_t level = 0; level < levels; ++level) {
    convergence.levels.push_back(levelOf(level, columns, count, series.figures, levels));
    const ConvergenceLevel& row = convergence.levels.back();
    sizes.push_back(static_cast<double>(row.particles) / static_cast<double>(count));
    halfWidths.push_back(row.summary ? static_cast<double>(row.summary->halfWidth) : noFigure);
    deltaHalfWidths.push_back(row.deltaCi95);
  }
  const double target = precision / 100.0 * std::fabs(convergence.levels[0].meanRed);
  if (count >= 2) convergence.needed = particlesForHalfWidth(sizes, halfWidths, target);
  convergence.neededByDelta = particlesForHalfWidth(sizes, deltaHalfWidths, target);
  return convergence;
}
