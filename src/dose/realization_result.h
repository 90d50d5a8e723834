// One realization's result: its log inactivation and its reduction equivalent
// dose (RED), from the doses of its particles under the run's dose-response
// model. Every stored value is single precision, with the arithmetic between
// stores in double precision, in the order the formulas give; that order is
// part of the result, since every store rounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

#include "dose/dose_distribution.h"
#include "dose/model_code.h"

struct RealizationResult {
  int32_t realization = 0;
  int32_t particleCount = 0;
  float logInactivation = 0.0f;
  float red = 0.0f;  // in the model's unit (model_code.h)
};

// The result of realization `realization` from its `count` doses (J/m^2, in
// file order) under model `modelCode` with coefficients a and b. A square
// root or base-10 logarithm outside its domain raises FatalError MathError
// (the math error stop); nothing else is checked.
RealizationResult evaluateRealization(int32_t realization, const float* doses, int32_t count,
                                      ModelCode modelCode, float a, float b,
                                      DoseUnit stored = DoseUnit::JoulePerSquareMetre);

// The same with each particle's surviving fraction counted with its weight
// (weights[0..count), finite and 0 or more): the mean is sum(w * f) / sum(w)
// in double precision, stored as a single, then as above. Raises what
// evaluateRealization raises; a realization whose weights are all 0 has no
// mean and stops as the math error an empty realization gives.
RealizationResult evaluateWeightedRealization(int32_t realization, const float* doses,
                                              const float* weights, int32_t count,
                                              ModelCode modelCode, float a, float b,
                                              DoseUnit stored = DoseUnit::JoulePerSquareMetre);

// The result from a realization's mean surviving fraction, as the two
// functions above form it from their particles: raises the math error stop
// for a mean of 0 or NaN, as they do.
RealizationResult resultOfMean(int32_t realization, int32_t count, double mean, ModelCode modelCode,
                               float a, float b);

// The result of realization `realization` from its column, which a run's
// evaluation may take from a pass that gathers more on the way
// (convergence.h); it must give evaluateColumn's result bit for bit.
using ColumnEvaluation = std::function<RealizationResult(const DoseColumn&, int32_t realization)>;

// As evaluateWeightedRealization does for a column with weights, as
// evaluateRealization for one without.
RealizationResult evaluateColumn(const DoseColumn& column, int32_t realization, ModelCode modelCode,
                                 float a, float b, DoseUnit stored);

// The results of a run of realizations, realization first + i from
// columns[i], on up to `threads` threads (threadsForDoses, worker_threads.h).
// Each is worked out from its own column alone, so the threads change no
// bit of any result. Returns the index of the first column whose
// evaluation failed, its exception in `failure`, or `count` when none did;
// the results before it are complete. Each column is evaluated by
// `evaluate`, or where none is given by evaluateColumn; the doses are in
// `stored`.
std::size_t evaluateRealizations(const DoseColumn* columns, std::size_t count, int32_t first,
                                 ModelCode modelCode, float a, float b, int threads,
                                 RealizationResult* results, std::exception_ptr& failure,
                                 DoseUnit stored = DoseUnit::JoulePerSquareMetre,
                                 const ColumnEvaluation& evaluate = {});
