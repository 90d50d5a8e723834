/*
 * Settles how many numeric columns a sample file has by weighing the first header line's last
 * integer, the second line's words and the numbers of the first record. readColumnHeader gathers
 * all three and records both the count and which source won. The other functions that take a
 * ColumnHeader only read that result, to check it, explain it or find and list columns. A count
 * that was found lies in 1 to mostColumns; without one numbers stays 0, so no column can be
 * chosen.
 */
#include "particles/column_header.h"

#include <algorithm>
#include <cstddef>

#include "base/fatal_error.h"
#include "input/reader_diagnostics.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Folds ASCII letters only, independent of the locale; other bytes must match exactly.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowered(a[i]) != lowered(b[i])) return false;
  return true;
}

// The text of a header line between its parentheses (either may be
// missing), its outer blanks dropped: [begin, end).
void innerText(const std::string& line, std::size_t& begin, std::size_t& end) {
  // Each parenthesis is dropped on its own and at most one per side, so free text without them
  // passes whole. A line with nothing inside leaves begin == end.
  begin = 0;
  while (begin < line.size() && isBlank(line[begin])) ++begin;
  if (begin < line.size() && line[begin] == '(') ++begin;
  end = line.size();
  while (end > begin && isBlank(line[end - 1])) --end;
  if (end > begin && line[end - 1] == ')') --end;
  while (begin < end && isBlank(line[begin])) ++begin;
  while (end > begin && isBlank(line[end - 1])) --end;
}

std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  std::size_t end = 0;
  innerText(line, at, end);
  while (at < end) {
    while (at < end && isBlank(line[at])) ++at;
    const std::size_t from = at;
    while (at < end && !isBlank(line[at])) ++at;
    if (at > from) words.push_back(line.substr(from, at - from));
  }
  return words;
}

// "(" surface blanks N blanks ")": the first line's last integer of one to
// four digits after a surface name, and where the surface ends; false
// where the line has no such form.
bool lastInteger(const std::string& line, int32_t& value, std::size_t& surfaceEnd) {
  std::size_t open = 0;
  while (open < line.size() && isBlank(line[open])) ++open;
  std::size_t close = line.size();
  while (close > open && isBlank(line[close - 1])) --close;
  if (open >= line.size() || line[open] != '(' || close <= open + 1 || line[close - 1] != ')')
    return false;
  std::size_t end = close - 1;
  while (end > open + 1 && isBlank(line[end - 1])) --end;
  // Scans backwards, so digits within the surface name do no harm: "(disk-2 13)" gives value 13
  // and a surfaceEnd just after "disk-2".
  std::size_t digits = end;
  while (digits > open + 1 && isDigit(line[digits - 1])) --digits;
  surfaceEnd = digits;
  while (surfaceEnd > open + 1 && isBlank(line[surfaceEnd - 1])) --surfaceEnd;
  // A blank must stand before the digits, which rules out "(disk13)", "(13)" and a signed "(disk
  // -5)". The limit of four digits keeps std::stoi from overflowing.
  if (digits == end || end - digits > 4 || surfaceEnd == digits) return false;
  value = std::stoi(line.substr(digits, end - digits));
  return true;
}

}  // namespace

int32_t recordNumbers(const char* line) {
  const char* p = line;
  while (isBlank(*p)) ++p;
  // Up to two ids before the "((", as sampling routines run in parallel write.
  for (int id = 0; id < 2; ++id) {
    // Digits count as an id only when a blank follows; otherwise p stays put and the test for "(("
    // decides.
    const char* q = p;
    while (isDigit(*q)) ++q;
    if (q != p && isBlank(*q)) {
      p = q;
      while (isBlank(*p)) ++p;
    }
  }
  if (p[0] != '(' || p[1] != '(') return -1;
  p += 2;
  int32_t count = 0;
  for (;;) {
    while (isBlank(*p)) ++p;
    // Counts words without checking that they are numbers: "7 3 ((0.1 2 -3) p)" gives 3. Only ')'
    // or LF ends the scan, so a line without either would be read past its end.
    if (*p == ')' || *p == '\n') return count;
    while (!isBlank(*p) && *p != ')' && *p != '\n') ++p;
    ++count;
  }
}

ColumnHeader readColumnHeader(LineSource& source) {
  ColumnHeader header;
  if (!nextLine(source)) throw headerMissing(source);
  header.firstLine.assign(source.line, source.lineLength);
  if (!nextLine(source)) throw headerMissing(source);
  header.secondLine.assign(source.line, source.lineLength);
  header.names = wordsOf(header.secondLine);
  std::string record;
  if (peekNextLine(source, record)) {
    // recordNumbers needs an LF to stop at.
    record += '\n';
    header.firstRecordNumbers = recordNumbers(record.c_str());
  }

  std::size_t surfaceEnd = 0;
  const bool integer = lastInteger(header.firstLine, header.firstLineInteger, surfaceEnd);
  if (!integer) header.firstLineInteger = -1;
  // Four digits reach 9999, so the integer still has to be held to mostColumns.
  const bool counts =
      integer && header.firstLineInteger >= 1 && header.firstLineInteger <= mostColumns;
  // The order is the rule. An integer that the names confirm wins even over the record. Otherwise
  // the record decides: "(run 2024)" above free text and a record of 13 numbers gives 13. The
  // integer alone is the last resort.
  if (counts && header.firstLineInteger == namedColumns(header)) {
    header.counted = ColumnCount::Header;
  } else if (header.firstRecordNumbers >= 1 && header.firstRecordNumbers <= mostColumns) {
    header.counted = ColumnCount::FirstRecord;
  } else if (counts) {
    header.counted = ColumnCount::FirstLine;
  }
  switch (header.counted) {
    case ColumnCount::Header:
    case ColumnCount::FirstLine: header.numbers = header.firstLineInteger; break;
    case ColumnCount::FirstRecord: header.numbers = header.firstRecordNumbers; break;
    case ColumnCount::None: break;
  }
  std::size_t begin = 0;
  std::size_t end = 0;
  innerText(header.firstLine, begin, end);
  // The integer is cut off only when it is the count; otherwise "run 2024" stays whole as the
  // surface. For "( 13)" surfaceEnd lies before begin, and std::max makes the surface empty
  // instead of letting the length wrap around.
  if (header.counted == ColumnCount::Header || header.counted == ColumnCount::FirstLine)
    end = std::max(begin, surfaceEnd);
  header.surface = header.firstLine.substr(begin, end - begin);
  return header;
}

int32_t namedColumns(const ColumnHeader& header) {
  // Only the last word is tested, so "x y z name" gives 3. The word itself stays in names, and
  // lookups have to stop at numbers.
  const auto words = static_cast<int32_t>(header.names.size());
  return words > 0 && sameName(header.names.back(), "name") ? words - 1 : words;
}

bool namesColumns(const ColumnHeader& header) {
  // Without the first test, an empty second line would agree with a record that holds no numbers.
  return header.firstRecordNumbers > 0 && namedColumns(header) == header.firstRecordNumbers;
}

void requireColumnCount(const ColumnHeader& header, const std::string& path) {
  if (header.counted != ColumnCount::None) return;
  throw FatalError{FailureKind::ValueSyntaxError,
                   path,
                   excerpt(header.firstLine.data(), header.firstLine.size()) +
                       " gives no count of numeric columns \"(<surface name> <number of "
                       "columns>)\", and no record follows the header to count them in",
                   1,
                   {}};
}

std::string countOrigin(const ColumnHeader& header) {
  const std::string integer = std::to_string(header.firstLineInteger);
  switch (header.counted) {
    case ColumnCount::Header:
      return "as the first header line gives them and the second names them";
    case ColumnCount::FirstRecord:
      return header.firstLineInteger >= 0
                 ? "counted in the first record; the first header line's " + integer +
                       " is not the count, the second line names " +
                       std::to_string(namedColumns(header))
                 : "counted in the first record";
    case ColumnCount::FirstLine: return "as the first header line gives them; no record shows them";
    case ColumnCount::None: break;
  }
  return "no header line nor record gives their count";
}

int32_t findColumn(const ColumnHeader& header, const std::string& choice) {
  // Nine digits fit an int32_t; a longer choice is looked up as a name. A choice of digits alone
  // is never compared with the names, and "0" or a number above N gives -1.
  bool number = !choice.empty() && choice.size() <= 9;
  for (const char c : choice) number = number && isDigit(c);
  if (number) {
    const int32_t n = std::stoi(choice);
    return n >= 1 && n <= header.numbers ? n - 1 : -1;
  }
  // Stops at N, so a trailing "name" is not taken for a numeric column. Of repeated names the
  // first is found.
  const std::size_t named = std::min(header.names.size(), static_cast<std::size_t>(header.numbers));
  for (std::size_t i = 0; i < named; ++i)
    if (sameName(header.names[i], choice)) return static_cast<int32_t>(i);
  return -1;
}

std::string columnName(const ColumnHeader& header, int32_t index) {
  // A negative index becomes a huge size_t and gives "". The index is not held to numbers, so
  // callers must stay below it.
  const auto i = static_cast<std::size_t>(index);
  return i < header.names.size() ? header.names[i] : std::string();
}

std::string columnList(const ColumnHeader& header) {
  std::string list;
  for (int32_t i = 0; i < header.numbers; ++i) {
    if (i > 0) list += ", ";
    list += std::to_string(i + 1);
    const std::string name = columnName(header, i);
    // An unnamed column shows its number alone: three columns with the names x and y give "1 x, 2
    // y, 3".
    if (!name.empty()) list += " " + name;
  }
  return list;
}
