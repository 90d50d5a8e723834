// Every real field is rendered by std::to_chars with an explicit precision:
// it works from the exact binary value of the float and rounds once, to
// nearest with ties to the even digit, as printf does in the C locale. A
// carry out of the leading digit in scientific form raises the exponent
// (9.99995 -> 1.0000e+01). What remains here is the shape of the field:
// the sign, right-justification, asterisks and the special values.
// tools/check_formatters compares both real fields with printf over all
// 2^32 bit patterns.
#include "output/field_formatter.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

std::size_t fieldWidth(int width) { return width > 0 ? static_cast<std::size_t>(width) : 0; }

std::string asterisks(std::size_t width) { return std::string(width, '*'); }

// The field for an unsigned text written at the start of `field`: the text
// moved to the right end, a minus sign in front of it when `negative`, blanks
// to its left; asterisks when sign and text do not fit.
std::string rightJustified(std::string field, std::size_t length, bool negative) {
  const std::size_t width = field.size();
  if (length + (negative ? 1 : 0) > width) return asterisks(width);
  const auto text = field.begin() + static_cast<std::ptrdiff_t>(length);
  std::copy_backward(field.begin(), text, field.end());
  const std::size_t blanks = width - length;
  std::fill_n(field.begin(), blanks, ' ');
  if (negative) field[blanks - 1] = '-';
  return field;
}

// The special values of the exponent form keep their place at the left.
std::string leftAligned(std::string_view text, std::size_t width) {
  if (text.size() > width) return asterisks(width);
  std::string field(width, ' ');
  std::copy(text.begin(), text.end(), field.begin());
  return field;
}

bool hasNonZeroDigit(const char* first, const char* last) {
  return std::any_of(first, last, [](char c) { return c >= '1' && c <= '9'; });
}

}  // namespace

std::string formatInteger(int32_t value, int width) {
  std::string field(fieldWidth(width), ' ');
  const bool negative = value < 0;
  // In unsigned arithmetic, so that -2147483648 has its magnitude too.
  const uint32_t magnitude =
      negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char* const first = field.data();
  const auto [last, error] = std::to_chars(first, first + field.size(), magnitude);
  if (error != std::errc()) return asterisks(field.size());
  const auto length = static_cast<std::size_t>(last - first);
  return rightJustified(std::move(field), length, negative);
}

std::string formatExponent(float value, int width, int digits) {
  const std::size_t w = fieldWidth(width);
  if (std::isnan(value)) return leftAligned(" NaN", w);  // the sign of a NaN is never shown
  if (std::isinf(value)) return leftAligned(value > 0 ? " Infinity" : " -Infinity", w);

  // The length is known before rendering: digit, point, the digits, "E", the
  // exponent's sign and two exponent digits (-45 to +38 for a float); the
  // minus sign in front. Zero renders as 0.0000e+00, and -0 shows no sign.
  const std::size_t d = static_cast<std::size_t>(std::max(digits, 0));
  const bool negative = value < 0;
  const std::size_t length = d + 6;
  if (length + (negative ? 1 : 0) > w) return asterisks(w);

  std::string field(w, ' ');
  char* const last = field.data() + w;
  char* const text = last - length;
  if (d == 0) {
    // to_chars has no '#' flag: "1e+01" gets its point back in front of the "e".
    std::to_chars(text + 1, last, std::fabs(value), std::chars_format::scientific, 0);
    text[0] = text[1];
    text[1] = '.';
  } else {
    [[maybe_unused]] const auto result =
        std::to_chars(text, last, std::fabs(value), std::chars_format::scientific, digits);
    assert(result.ec == std::errc() && result.ptr == last);
  }
  text[length - 4] = 'E';
  if (negative) text[-1] = '-';
  return field;
}

std::string formatFixed(float value, int width, int decimals) {
  const std::size_t w = fieldWidth(width);
  if (!std::isfinite(value)) return asterisks(w);  // never rendered by the program

  std::string field(w, ' ');
  char* const first = field.data();
  const auto [last, error] = std::to_chars(first, first + w, std::fabs(value),
                                           std::chars_format::fixed, std::max(decimals, 0));
  if (error != std::errc()) return asterisks(w);  // the magnitude alone is longer than the field
  auto length = static_cast<std::size_t>(last - first);
  if (decimals <= 0) {
    // to_chars writes no point without decimals; the field always has one.
    if (length == w) return asterisks(w);
    field[length++] = '.';
  }
  // A negative value that rounds to zero shows no minus sign.
  const bool negative = value < 0 && hasNonZeroDigit(first, last);
  return rightJustified(std::move(field), length, negative);
}

std::vector<std::string> renderLines(const LineFormat& format,
                                     std::initializer_list<FormatValue> values) {
  std::vector<std::string> lines(1);
  const FormatValue* next = values.begin();
  auto take = [&]() -> const FormatValue& {
    assert(next != values.end() && "one value per data field");
    return *next++;
  };
  for (std::size_t i = 0; i < format.count; ++i) {
    const FormatItem& item = format.items[i];
    std::string& line = lines.back();
    switch (item.kind) {
      case FormatKind::Literal: line += item.text; break;
      case FormatKind::IntegerField: line += formatInteger(take().integer, item.width); break;
      case FormatKind::ExponentField:
        line += formatExponent(take().real, item.width, item.digits);
        break;
      case FormatKind::FixedField: line += formatFixed(take().real, item.width, item.digits); break;
      case FormatKind::LineBreak: lines.emplace_back(); break;
    }
  }
  assert(next == values.end() && "one value per data field");
  return lines;
}
