/*
 * Turns doubles into text with std::to_chars, whatever the locale, the half-width alone setting
 * the decimal place that its mean is rounded to.
 */
#include "output/figure_text.h"

#include <charconv>
#include <cmath>

std::string significantText(double value, int digits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char text[48];
  char* const end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
  return std::string(text, end);
}

namespace {

// value rounded to `decimals` places (below 0: to tens, hundreds, ...).
std::string fixedTo(double value, int decimals) {
  char text[400];
  if (decimals < 0) {
    const double unit = std::pow(10.0, -decimals);
    value = std::round(value / unit) * unit;
    decimals = 0;
  }
  char* const end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  std::string shown(text, end);
  // A negative value that rounds to zero loses its sign: -0.004 to two decimals gives "0.00".
  if (shown.find_first_not_of("-0.") == std::string::npos && shown[0] == '-') shown.erase(0, 1);
  return shown;
}

}  // namespace

QuotedFigures quotedFigures(double mean, double half) {
  const int exponent = static_cast<int>(std::floor(std::log10(half)));
  int decimals = 1 - exponent;
  // 0.0996 to two significant digits is 0.10, not 0.100.
  const std::string shown = fixedTo(half, decimals);
  double back = 0.0;
  std::from_chars(shown.data(), shown.data() + shown.size(), back);
  // A half-width of 0.0996 has exponent -2, so three decimals show "0.100"; that reads back as
  // 0.1, which reaches 10^-1, and one decimal is dropped.
  if (back >= std::pow(10.0, exponent + 1)) --decimals;
  return {fixedTo(mean, decimals), fixedTo(half, decimals)};
}

std::string halfWidthText(double half) {
  // Negated as a whole so that NaN lands here too; for 0 or less, log10 would give quotedFigures
  // no finite exponent to cast to int.
  if (!(std::isfinite(half) && half > 0.0)) return significantText(half);
  return quotedFigures(half, half).half;
}

std::string unitSymbol(DoseUnit unit) {
  return unit == DoseUnit::MilliJoulePerSquareCentimetre ? "mJ/cm²" : "J/m²";
}
