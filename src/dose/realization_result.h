// One realization's result: its log inactivation and its reduction equivalent
// dose (RED), from the doses of its particles under the run's dose-response
// model. Every stored value is single precision, with the arithmetic between
// stores in double precision, in the order the formulas give; that order is
// part of the result, since every store rounds.
#pragma once

#include <cstdint>

#include "input/dose_table.h"

struct RealizationResult {
  int32_t realization = 0;
  int32_t particleCount = 0;
  float logInactivation = 0.0f;
  float red = 0.0f;  // mJ/cm^2 under model 1, J/m^2 under model 2
};

// Realization r of the table. A square root or base-10 logarithm outside its
// domain raises the math error stop (FatalError MathError).
RealizationResult evaluateRealization(const DoseTable& table, int32_t modelCode, float a, float b,
                                      int32_t realization);
