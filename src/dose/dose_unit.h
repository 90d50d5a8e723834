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

// A dose given in `from` expressed in `to` (1 mJ/cm^2 = 10 J/m^2).
inline double convertDose(double dose, DoseUnit from, DoseUnit to) {
  if (from == to) return dose;
  return to == DoseUnit::MilliJoulePerSquareCentimetre ? dose / 10.0 : dose * 10.0;
}
