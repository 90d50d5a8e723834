#include "output/csv.h"

#include <charconv>
#include <cmath>

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

namespace {

template <typename Fields>
std::string joinedRecord(const Fields& fields) {
  std::string record;
  bool first = true;
  for (const std::string_view field : fields) {
    if (!first) record += ',';
    first = false;
    record += csvField(field);
  }
  record += "\r\n";
  return record;
}

}  // namespace

std::string csvRecord(std::initializer_list<std::string_view> fields) {
  return joinedRecord(fields);
}

std::string csvRecord(const std::vector<std::string>& fields) { return joinedRecord(fields); }

namespace {

template <typename Real>
std::string shortest(Real value) {
  // to_chars writes "inf" and "nan" itself, but a NaN with its sign bit set
  // as "-nan", which no reader takes for a number.
  if (std::isnan(value)) return "nan";
  char text[32];  // the longest, -2.2250738585072014e-308, has 24 characters
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

std::string shortestReal(float value) { return shortest(value); }

std::string shortestReal(double value) { return shortest(value); }
