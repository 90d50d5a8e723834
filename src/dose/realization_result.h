// One realization's result: its log inactivation and its reduction equivalent
// dose (RED), from the doses of its particles under the run's dose-response
// model. Every stored value is single precision, with the arithmetic between
// stores in double precision, in the order the formulas give; that order is
// part of the result, since every store rounds.
#pragma once

#include <cstdint>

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
                                      ModelCode modelCode, float a, float b);
