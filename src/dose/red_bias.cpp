#include "dose/red_bias.h"

#include <cmath>

#include "dose/dose_response.h"
#include "dose/dose_unit.h"

double redInMilliJoules(float red, ModelCode modelCode) {
  // Only the two models complete a run, and the linear one is in J/m^2.
  return modelCode == ModelCode::Linear ? convertDose(red, DoseUnit::JoulePerSquareMetre,
                                                      DoseUnit::MilliJoulePerSquareCentimetre)
                                        : static_cast<double>(red);
}

std::optional<float> sensitivityOf(float red, ModelCode modelCode, float a, float b) {
  if (!std::isfinite(red)) return std::nullopt;
  const double milliJoules = redInMilliJoules(red, modelCode);
  // The discriminant of the quadratic is A^2 + 4 B RED, which a RED that
  // the curve gave cannot make negative; a hand-made one might.
  const double discriminant =
      static_cast<double>(a) * a + 4.0 * static_cast<double>(b) * milliJoules;
  if (modelCode == ModelCode::Quadratic && !(discriminant >= 0.0)) return std::nullopt;
  // The RED put back on the curve as the dose a uniform exposure would be.
  const double logInactivation =
      -survivalExponent(modelCode, a, b, milliJoules, DoseUnit::MilliJoulePerSquareCentimetre);
  if (!(logInactivation > 0.0) || !std::isfinite(logInactivation)) return std::nullopt;
  return static_cast<float>(milliJoules / logInactivation);
}

std::optional<float> redBiasOf(float red, ModelCode modelCode, float reference,
                               ModelCode referenceModel) {
  const double over = redInMilliJoules(reference, referenceModel);
  if (!std::isfinite(red) || !std::isfinite(over) || over == 0.0) return std::nullopt;
  return static_cast<float>(redInMilliJoules(red, modelCode) / over);
}
