// The models are written one operation per statement in their defined
// order, because each double operation rounds and the order is part of the
// result; the build forbids contraction into fused multiply-adds.
#include "dose/dose_response.h"

#include <cfloat>
#include <limits>

#include "base/fatal_error.h"

static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must not carry excess precision");

double survivalExponent(ModelCode modelCode, float a, float b, double dose, DoseUnit stored) {
  const double aD = a;
  const double bD = b;
  const bool milli = stored == DoseUnit::MilliJoulePerSquareCentimetre;
  if (modelCode == ModelCode::Quadratic) {
    const double doseMilli = milli ? dose : dose / 10.0;  // J/m^2 to mJ/cm^2
    const double root = checkedSqrt(quadraticDiscriminant(a, b, doseMilli));
    const double numerator = root - aD;
    const double twoB = bD * 2.0;
    const double quotient = numerator / twoB;
    return -quotient;
  }
  if (modelCode == ModelCode::Linear) {
    const double doseJoule = milli ? dose * 10.0 : dose;  // mJ/cm^2 to J/m^2
    const double product = bD * doseJoule;
    return aD - product;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

double checkedSqrt(double x) {
  if (std::isnan(x) || x < 0.0) throw mathError("sqrt", "DOMAIN");
  return std::sqrt(x);
}

double checkedLog10(double x) {
  if (x == 0.0) throw mathError("log10", "SING");
  if (std::isnan(x) || x < 0.0) throw mathError("log10", "DOMAIN");
  return std::log10(x);
}
