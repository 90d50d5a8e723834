// A dose-response model as a reviewer reads it: its equation, with the unit
// of each coefficient, so that A and B cannot be taken in the wrong unit.
// L is the log inactivation (log10 No/N), d a dose in mJ/cm^2 and D one in
// J/m^2, as the models work with them. Nothing here fails.
#pragma once

#include <string>

#include "dose/model_code.h"

struct ModelEquation {
  std::string equation;  // "d = A·L + B·L², d in mJ/cm²"; "" for a code that is no model
  std::string unitOfA;   // "mJ/cm² per log"
  std::string unitOfB;   // "mJ/cm² per log²"
};

ModelEquation modelEquation(ModelCode code);

// A coefficient as the settings gave it (shortest form) with its unit:
// "17.5 mJ/cm² per log"; the number alone where the model has no unit.
std::string coefficientText(float value, const std::string& unit);
