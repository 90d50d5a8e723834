// The unit of a run's RED, in which its dose distribution is given too
// (model_code.h gives it for the run's model), and the unit the particle
// file's doses are in: J/m^2 as the solver's own dose is, or mJ/cm^2 where
// the user's routine accumulates that (--dose-unit). A stored dose changes
// unit by one division or multiplication by 10 in double precision.
#pragma once

enum class DoseUnit { JoulePerSquareMetre, MilliJoulePerSquareCentimetre };

// A dose given in `from` expressed in `to` (1 mJ/cm^2 = 10 J/m^2).
inline double convertDose(double dose, DoseUnit from, DoseUnit to) {
  if (from == to) return dose;
  return to == DoseUnit::MilliJoulePerSquareCentimetre ? dose / 10.0 : dose * 10.0;
}

// A stored dose, in `stored` (J/m^2 unless the file was read as holding
// mJ/cm^2), in `unit`. Monotonic: the order of stored doses is the order
// of their converted values.
inline double inUnit(float storedDose, DoseUnit unit,
                     DoseUnit stored = DoseUnit::JoulePerSquareMetre) {
  return convertDose(storedDose, stored, unit);
}

// A stored dose as the dose-distribution table gives it: a single in either
// unit, in J/m^2 the stored float, in mJ/cm^2 the single nearest the
// quotient. Rounding the double quotient gives that single: a float over 10
// is a binary fraction repeating every four bits and never holding more than
// two equal bits in a row, so it cannot lie within a double's rounding of the
// midpoint between two singles. It never reverses the order of two doses,
// though two neighbouring stored doses may show as one single in mJ/cm^2.
// A dose stored in mJ/cm^2 shown in J/m^2 is its exact double product by
// 10, rounded once.
inline float distributionDose(float storedDose, DoseUnit unit,
                              DoseUnit stored = DoseUnit::JoulePerSquareMetre) {
  return static_cast<float>(inUnit(storedDose, unit, stored));
}

// The unit's name as the tables write it: "J/m^2" or "mJ/cm^2".
inline const char* doseUnitText(DoseUnit unit) {
  return unit == DoseUnit::MilliJoulePerSquareCentimetre ? "mJ/cm^2" : "J/m^2";
}
