// Figures as a reader is shown them, on the picture and on the report page
// alike: to the digits that mean something rather than every digit the CSV
// tables keep, and a unit by its symbol. Nothing here fails.
#pragma once

#include <string>

#include "dose/dose_unit.h"

// The value to `digits` significant digits in the shorter of plain and
// exponent form, trailing zeros dropped, from its exact value: "13.304",
// "0.38242", "1.2346e+05". "NaN", "Infinity" and "-Infinity" as the report
// writes them.
std::string significantText(double value, int digits = 5);

// A mean and its 95% half-width as people quote them: the half-width to two
// significant digits and the mean to the same decimal place, "13.30" and
// "0.38" (and "1230" and "260" for a half-width above 100). The half-width
// must be finite and above 0.
struct QuotedFigures {
  std::string mean;
  std::string half;
};
QuotedFigures quotedFigures(double mean, double half);

// The half-width alone to two significant digits, as quotedFigures gives
// it; any other value (0, below 0, not finite) by significantText.
std::string halfWidthText(double half);

// "mJ/cm²" or "J/m²".
std::string unitSymbol(DoseUnit unit);
