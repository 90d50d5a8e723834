// The independent reference for the two real fields: the C library's printf
// ("%.4E" and "%.3f"), reshaped into the field. It shares nothing with the
// formatter but the field's shape, so that the exhaustive check and the tests
// compare two implementations, not one with itself.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

inline std::string fieldOf(std::string_view text, std::size_t width) {
  if (text.size() > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ').append(text);
}

inline std::string printfExponent(float x) {
  if (std::isnan(x)) return " NaN        ";
  if (std::isinf(x)) return x > 0 ? " Infinity   " : " -Infinity  ";
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%.4E", static_cast<double>(x));
  const std::string_view printed(text, static_cast<std::size_t>(length));
  return fieldOf(printed == "-0.0000E+00" ? printed.substr(1) : printed, 12);
}

inline std::string printfFixed(float x) {
  if (!std::isfinite(x)) return "******";
  char text[64];  // the longest, -FLT_MAX, has 44 characters
  const int length = std::snprintf(text, sizeof text, "%.3f", static_cast<double>(x));
  const std::string_view printed(text, static_cast<std::size_t>(length));
  return fieldOf(printed == "-0.000" ? printed.substr(1) : printed, 6);
}
