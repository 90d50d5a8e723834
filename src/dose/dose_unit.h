// The unit of a run's RED, in which its dose distribution is given too
// (model_code.h gives it for the run's model): mJ/cm^2 or J/m^2, the unit
// the particle file stores. A stored dose becomes mJ/cm^2 by one division by
// 10 in double precision.
#pragma once

enum class DoseUnit { JoulePerSquareMetre, MilliJoulePerSquareCentimetre };

// A stored dose (J/m^2) in `unit`. Monotonic: the order of stored doses is
// the order of their converted values.
inline double inUnit(float storedDose, DoseUnit unit) {
  const double dose = storedDose;
  return unit == DoseUnit::MilliJoulePerSquareCentimetre ? dose / 10.0 : dose;
}

// A stored dose as the dose-distribution table gives it: a single in either
// unit, in J/m^2 the stored float, in mJ/cm^2 the single nearest the
// quotient. Rounding the double quotient gives that single: a float over 10
// is a binary fraction repeating every four bits and never holding more than
// two equal bits in a row, so it cannot lie within a double's rounding of the
// midpoint between two singles. It never reverses the order of two doses,
// though two neighbouring stored doses may show as one single in mJ/cm^2.
inline float distributionDose(float storedDose, DoseUnit unit) {
  return static_cast<float>(inUnit(storedDose, unit));
}

// A dose given in `from` expressed in `to` (1 mJ/cm^2 = 10 J/m^2).
inline double convertDose(double dose, DoseUnit from, DoseUnit to) {
  if (from == to) return dose;
  return to == DoseUnit::MilliJoulePerSquareCentimetre ? dose / 10.0 : dose * 10.0;
}
