// Fixed-width rendering of numbers and text into lines. A LineFormat is a
// constant table of FormatItems, declared by the file that writes its lines;
// renderLines turns it and one value per data field into lines without line
// ends. Reals are rendered from their exact single-precision value, rounded
// to nearest with ties to even; a value too wide for its field gives a field
// of asterisks. Nothing here fails or has state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

enum class FormatKind { Literal, IntegerField, ExponentField, FixedField, LineBreak };

struct FormatItem {
  FormatKind kind;
  std::string_view text;  // Literal only
  int width;              // data fields
  int digits;             // digits after the point (ExponentField), decimals (FixedField)
};

constexpr FormatItem literal(std::string_view text) { return {FormatKind::Literal, text, 0, 0}; }
constexpr FormatItem integerField(int width) { return {FormatKind::IntegerField, {}, width, 0}; }
constexpr FormatItem exponentField(int width, int digits) {
  return {FormatKind::ExponentField, {}, width, digits};
}
constexpr FormatItem fixedField(int width, int decimals) {
  return {FormatKind::FixedField, {}, width, decimals};
}
constexpr FormatItem lineBreak() { return {FormatKind::LineBreak, {}, 0, 0}; }

struct LineFormat {
  const FormatItem* items;
  std::size_t count;
  template <std::size_t N>
  constexpr LineFormat(const FormatItem (&table)[N]) : items(table), count(N) {}  // NOLINT
};

// One value for a data field: an integer for an IntegerField, a real for the others.
struct FormatValue {
  int32_t integer = 0;
  float real = 0.0f;
  FormatValue(int32_t value) : integer(value) {}  // NOLINT: values are listed bare
  FormatValue(float value) : real(value) {}       // NOLINT
};

// The lines of the format: k line breaks give k + 1 lines, the last one
// possibly empty.
std::vector<std::string> renderLines(const LineFormat& format,
                                     std::initializer_list<FormatValue> values);

// Each field is exactly width characters, right-justified with blanks to the
// left, or width asterisks when its text is longer.

// The decimal digits, "-" in front of a negative value.
std::string formatInteger(int32_t value, int width);

// One digit, the point, the digits, "E", the exponent's sign and two digits
// ("1.2500E+01"); "-" in front of a negative value, none on -0. A carry to 10
// raises the exponent. With no digits the point stays ("1.E+01"). +Inf, -Inf and NaN (of either
// sign) give " Infinity", " -Infinity" and " NaN" at the left, blanks after them.
std::string formatExponent(float value, int width, int digits);

// The value rounded to d decimals, "-" only when the rounded value is not
// zero; with no decimals the point stays ("2."). Infinities and NaN give
// asterisks (the program never renders them here).
std::string formatFixed(float value, int width, int decimals);
