/*
 * Builds the column listing as one string and then writes it. columnListing opens the file, reads
 * its header, looks for the first record line and hands the name, header and values to listingOf,
 * which lays out the table. listColumns turns a raised failure into a diagnostic and an exit
 * status.
 */
#include "run/column_listing.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "input/line_source.h"
#include "particles/column_header.h"
#include "particles/column_record.h"
#include "particles/record_format.h"
#include "run/run_failure.h"

namespace {

// The number the default reading takes as the dose, from 1.
constexpr int32_t defaultDoseNumber = doseValue + 1;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The numbers of a record line, as written, between its "((" and ")".
std::vector<std::string> valuesOf(const char* line) {
  // The scan stops at the line end, so the line must hold one. "((1.5 2 3) p)" gives "1.5", "2"
  // and "3"; a line without "((" gives no values.
  std::vector<std::string> values;
  const char* p = line;
  while (!(p[0] == '(' && p[1] == '(') && *p != '\n') ++p;
  if (*p == '\n') return values;
  p += 2;
  for (;;) {
    while (isBlank(*p)) ++p;
    // A line cut off before its ")" still gives the values it holds.
    if (*p == ')' || *p == '\n') return values;
    const char* from = p;
    while (!isBlank(*p) && *p != ')' && *p != '\n') ++p;
    values.emplace_back(from, p);
  }
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string listingOf(const std::string& name, const ColumnHeader& header,
                      const std::vector<std::string>& values) {
  // The width of the heading "name", the least the column can have.
  std::size_t width = 4;
  for (int32_t i = 0; i < header.numbers; ++i)
    width = std::max(width, columnName(header, i).size());
  std::string text = name + ": surface " + header.surface + ", " + std::to_string(header.numbers) +
                     " numeric columns, " + countOrigin(header) + "\n";
  text += "column  " + padded("name", width) + "  first record\n";
  for (int32_t i = 0; i < header.numbers; ++i) {
    const std::string number = std::to_string(i + 1);
    const auto at = static_cast<std::size_t>(i);
    // Numbers are set flush right under "column", six characters wide: 12 gets four blanks before
    // it. The min keeps the unsigned subtraction from wrapping for a longer number. A column
    // beyond the record's values gets an empty cell.
    text += std::string(6 - std::min<std::size_t>(6, number.size()), ' ') + number + "  " +
            padded(columnName(header, i), width) + "  " + (at < values.size() ? values[at] : "") +
            "\n";
  }
  if (values.empty()) text += "The file holds no record.\n";
  if (header.numbers >= defaultDoseNumber) {
    // columnName counts from 0, the listing from 1.
    const std::string dose = columnName(header, defaultDoseNumber - 1);
    text += "Without --dose, the dose is column " + std::to_string(defaultDoseNumber) +
            (dose.empty() ? "" : " (" + dose + ")") + ".\n";
  } else {
    text += "Without --dose, the dose would be number " + std::to_string(defaultDoseNumber) +
            ", which these records lack: give --dose.\n";
  }
  return text;
}

}  // namespace

std::string columnListing(const std::string& name) {
  const std::string path = fullPathOf(name);
  const int fd = os::openForReading(name);
  // A negative descriptor carries the error number with its sign turned.
  if (fd < 0) throw openFailure(-fd, path);
  // Closed on every way out; a failed close of a file only read loses nothing.
  struct Closing {
    int fd;
    ~Closing() { (void)os::closeFile(fd); }
  } closing{fd};
  LineSource source;
  openLineSource(source, fd, path, false);
  const ColumnHeader header = readColumnHeader(source);
  requireColumnCount(header, path);
  ColumnFormat format;
  format.numbers = header.numbers;
  format.firstHeaderLine = header.firstLine;
  format.secondHeaderLine = header.secondLine;
  std::vector<std::string> values;
  // Lines that the reader passes over are skipped; the first other line ends the loop. If the file
  // ends before one comes, values stays empty and the listing says that there is no record.
  while (nextLine(source)) {
    ColumnRecord record;
    const ColumnLine line = readColumnRecord(source.line, source.lineLength, format, record);
    if (line == ColumnLine::Passed) continue;
    // A first record that does not fit the header is shown as it is, with
    // as many values as it holds: the listing is there to find out why.
    values = valuesOf(source.line);
    break;
  }
  return listingOf(name, header, values);
}

int listColumns(const std::string& name) {
  std::string text;
  // The whole listing is built before a byte is written, so a file that fails halfway leaves
  // standard output empty.
  if (const auto failure = failureOf([&] { text = columnListing(name); })) {
    writeToStandardError(failure->diagnostic);
    return failure->status;
  }
  if (const int error = os::writeAll(1, text.data(), text.size()); error < 0) {
    writeToStandardError(diagnosticText(
        FatalError{FailureKind::WriteFailure, "standard output", os::errorText(-error)}));
    return exitStatus(FailureKind::WriteFailure);
  }
  return 0;
}
