// A realization's log inactivation and RED. The running sum is a float stored
// after every addition, so a surviving fraction below half a unit in the last
// place of the sum adds nothing; that loss is part of the result.
#include "dose/realization_result.h"

#include <algorithm>
#include <cfloat>
#include <limits>
#include <mutex>

#include "base/worker_threads.h"
#include "dose/dose_response.h"

static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must not carry excess precision");

RealizationResult resultOfMean(int32_t realization, int32_t count, double mean, ModelCode modelCode,
                               float a, float b) {
  const double logFraction = checkedLog10(mean);                   // P
  const float logInactivation = static_cast<float>(-logFraction);  // L, rounded here

  // Other model codes never get here: their sum stays 0, so log10 has stopped.
  float red = std::numeric_limits<float>::quiet_NaN();
  if (modelCode == ModelCode::Quadratic) {
    // From the single-precision L: (L*L*B) + (A*L).
    const double l = logInactivation;
    const double quadratic = l * l * static_cast<double>(b);
    const double linear = static_cast<double>(a) * l;
    red = static_cast<float>(quadratic + linear);
  } else if (modelCode == ModelCode::Linear) {
    // From the double-precision P, not the rounded L.
    red = static_cast<float>((static_cast<double>(a) - logFraction) / static_cast<double>(b));
  }
  return RealizationResult{realization, count, logInactivation, red};
}

RealizationResult evaluateRealization(int32_t realization, const float* doses, int32_t count,
                                      ModelCode modelCode, float a, float b, DoseUnit stored) {
  const bool knownModel = redUnitOf(modelCode).has_value();

  // performance-critical: one power of ten per particle; run bench/dose_bench
  // before and after a change.
  float sum = 0.0f;
  if (knownModel && count > 0) {
    for (int32_t p = 0; p < count; ++p) {
      const double fraction = powerOfTen(survivalExponent(modelCode, a, b, doses[p], stored));
      sum = static_cast<float>(static_cast<double>(sum) + fraction);
    }
  }
  return resultOfMean(realization, count, static_cast<double>(sum) / static_cast<double>(count),
                      modelCode, a, b);
}

RealizationResult evaluateWeightedRealization(int32_t realization, const float* doses,
                                              const float* weights, int32_t count,
                                              ModelCode modelCode, float a, float b,
                                              DoseUnit stored) {
  const bool knownModel = redUnitOf(modelCode).has_value();
  double weightedSum = 0.0;
  double weightSum = 0.0;
  if (knownModel && count > 0) {
    for (int32_t p = 0; p < count; ++p) {
      const double weight = weights[p];
      weightedSum += weight * powerOfTen(survivalExponent(modelCode, a, b, doses[p], stored));
      weightSum += weight;
    }
  }
  // Stored as a single, as the unweighted sum is, before its logarithm. A
  // realization without weight gives 0 / 0 and stops at the logarithm, as
  // an empty one does.
  const float mean = static_cast<float>(weightedSum / weightSum);
  return resultOfMean(realization, count, static_cast<double>(mean), modelCode, a, b);
}

RealizationResult evaluateColumn(const DoseColumn& column, int32_t realization, ModelCode modelCode,
                                 float a, float b, DoseUnit stored) {
  return column.weights != nullptr
             ? evaluateWeightedRealization(realization, column.doses, column.weights, column.count,
                                           modelCode, a, b, stored)
             : evaluateRealization(realization, column.doses, column.count, modelCode, a, b,
                                   stored);
}

std::size_t evaluateRealizations(const DoseColumn* columns, std::size_t count, int32_t first,
                                 ModelCode modelCode, float a, float b, int threads,
                                 RealizationResult* results, std::exception_ptr& failure,
                                 DoseUnit stored, const ColumnEvaluation& evaluate) {
  int64_t doses = 0;
  for (std::size_t i = 0; i < count; ++i) doses += std::max(columns[i].count, 0);
  const int used = threadsForDoses(threads, doses);
  std::mutex failureLock;
  std::size_t failedAt = count;
  runTasks(used, count, [&](std::size_t i, int) {
    try {
      const int32_t realization = first + static_cast<int32_t>(i);
      results[i] = evaluate ? evaluate(columns[i], realization)
                            : evaluateColumn(columns[i], realization, modelCode, a, b, stored);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failureLock);
      if (i < failedAt) {
        failedAt = i;
        failure = std::current_exception();
      }
    }
  });
  return failedAt;
}
