// A RED set against the organism's curve and against another organism's RED
// on the same particles. A resistant challenge organism's RED is higher
// than a sensitive target's from the same doses; their ratio is the RED
// bias. The sensitivity, the RED over the log inactivation that a uniform
// dose of that RED gives on the run's own curve, is the slope of the
// first-order curve through the same point: D10 for a first-order curve.
// Both are in mJ/cm^2, whatever unit the model's RED is in.
#pragma once

#include <optional>

#include "dose/model_code.h"

// The RED (in the model's unit) in mJ/cm^2.
double redInMilliJoules(float red, ModelCode modelCode);

// mJ/cm^2 per log: none where the curve gives no log inactivation above 0
// at the RED, or a RED that is not finite.
std::optional<float> sensitivityOf(float red, ModelCode modelCode, float a, float b);

// red / reference, both in mJ/cm^2, rounded to a single as every figure of
// the summary is; none where the reference is 0 or either is not finite.
std::optional<float> redBiasOf(float red, ModelCode modelCode, float reference,
                               ModelCode referenceModel);
