/*
 * Gives each model's equation and coefficient units as text, and writes a coefficient with its
 * unit.
 */
#include "output/model_equation.h"

#include "output/csv.h"

ModelEquation modelEquation(ModelCode code) {
  switch (code) {
    case ModelCode::Quadratic:
      return {"d = A·L + B·L², d in mJ/cm²", "mJ/cm² per log", "mJ/cm² per log²"};
    case ModelCode::Linear: return {"L = B·D − A, D in J/m²", "log", "log per J/m²"};
  }
  return {};
}

// An empty unit leaves the bare number, without a trailing blank.
std::string coefficientText(float value, const std::string& unit) {
  return unit.empty() ? shortestReal(value) : shortestReal(value) + " " + unit;
}
