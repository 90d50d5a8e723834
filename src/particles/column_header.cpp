#include "particles/column_header.h"

#include <algorithm>
#include <cstddef>

#include "base/fatal_error.h"
#include "input/reader_diagnostics.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowered(a[i]) != lowered(b[i])) return false;
  return true;
}

// The words of a header line between its parentheses.
std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size() && isBlank(line[at])) ++at;
  if (at < line.size() && line[at] == '(') ++at;
  std::size_t end = line.size();
  while (end > at && isBlank(line[end - 1])) --end;
  if (end > at && line[end - 1] == ')') --end;
  while (at < end) {
    while (at < end && isBlank(line[at])) ++at;
    const std::size_t from = at;
    while (at < end && !isBlank(line[at])) ++at;
    if (at > from) words.push_back(line.substr(from, at - from));
  }
  return words;
}

[[noreturn]] void refuseFirstLine(const LineSource& source, std::size_t at) {
  throw FatalError{FailureKind::ValueSyntaxError, source.path,
                   excerpt(source.line + at, source.lineLength - at) +
                       " is not a header \"(<surface name> <number of columns>)\"",
                   1, static_cast<int64_t>(at + 1)};
}

}  // namespace

ColumnHeader readColumnHeader(LineSource& source) {
  ColumnHeader header;
  if (!nextLine(source)) throw headerMissing(source);
  header.firstLine.assign(source.line, source.lineLength);
  const std::string& first = header.firstLine;
  // "(" surface blanks N blanks ")": N is the last integer, the surface all
  // before it.
  std::size_t open = 0;
  while (open < first.size() && isBlank(first[open])) ++open;
  std::size_t close = first.size();
  while (close > open && isBlank(first[close - 1])) --close;
  if (open >= first.size() || first[open] != '(' || close == 0 || first[close - 1] != ')')
    refuseFirstLine(source, open);
  std::size_t end = close - 1;
  while (end > open + 1 && isBlank(first[end - 1])) --end;
  std::size_t digits = end;
  while (digits > open + 1 && isDigit(first[digits - 1])) --digits;
  std::size_t surfaceEnd = digits;
  while (surfaceEnd > open + 1 && isBlank(first[surfaceEnd - 1])) --surfaceEnd;
  if (digits == end || end - digits > 4 || surfaceEnd == digits) refuseFirstLine(source, open);
  header.numbers = std::stoi(first.substr(digits, end - digits));
  if (header.numbers < 1 || header.numbers > mostColumns) refuseFirstLine(source, digits);
  std::size_t surfaceBegin = open + 1;
  while (surfaceBegin < surfaceEnd && isBlank(first[surfaceBegin])) ++surfaceBegin;
  header.surface = first.substr(surfaceBegin, surfaceEnd - surfaceBegin);

  if (!nextLine(source)) throw headerMissing(source);
  header.secondLine.assign(source.line, source.lineLength);
  header.names = wordsOf(header.secondLine);
  return header;
}

int32_t findColumn(const ColumnHeader& header, const std::string& choice) {
  bool number = !choice.empty() && choice.size() <= 9;
  for (const char c : choice) number = number && isDigit(c);
  if (number) {
    const int32_t n = std::stoi(choice);
    return n >= 1 && n <= header.numbers ? n - 1 : -1;
  }
  const std::size_t named = std::min(header.names.size(), static_cast<std::size_t>(header.numbers));
  for (std::size_t i = 0; i < named; ++i)
    if (sameName(header.names[i], choice)) return static_cast<int32_t>(i);
  return -1;
}

std::string columnName(const ColumnHeader& header, int32_t index) {
  const auto i = static_cast<std::size_t>(index);
  return i < header.names.size() ? header.names[i] : std::string();
}

std::string columnList(const ColumnHeader& header) {
  std::string list;
  for (int32_t i = 0; i < header.numbers; ++i) {
    if (i > 0) list += ", ";
    list += std::to_string(i + 1);
    const std::string name = columnName(header, i);
    if (!name.empty()) list += " " + name;
  }
  return list;
}
