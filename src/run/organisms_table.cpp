/*
 * Reads a CSV table into Organism records, one line at a time, and turns each fault in its text
 * into a FatalError with the path, the line and, where one field is to blame, its column. The
 * header is matched first, giving the place of each needed column; each later row is then checked
 * for a split decimal comma, for its number of fields, for its values, and last against the names
 * already accepted. One TablePlace is shared by these steps: fetching a line updates it and a
 * refusal reads it. Reading stops at the first fault.
 */
#include "run/organisms_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <optional>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "input/csv_fields.h"
#include "input/line_source.h"
#include "input/number_token.h"
#include "input/reader_diagnostics.h"
#include "run/settings_check.h"

namespace {

// These index columnNames and the places array, not the file's own columns, so the two lists must
// keep one order.
enum Column : std::size_t { nameColumn, modelColumn, aColumn, bColumn, columnCount };
constexpr std::array<const char*, columnCount> columnNames = {"name", "model", "A", "B"};

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Holds the path by reference, so that string must outlive it.
struct TablePlace {
  const std::string& path;
  int64_t line = 0;
};

// Column 0 stands for a fault of no single field: the error then carries a line but no column.
[[noreturn]] void refuse(FailureKind kind, const TablePlace& place, std::size_t column,
                         const std::string& what) {
  std::optional<int64_t> at;
  if (column > 0) at = static_cast<int64_t>(column);
  throw FatalError{kind, place.path, what, place.line, at};
}

// Where each of the four columns stands in the header.
std::array<std::size_t, columnCount> headerPlaces(const std::vector<CsvField>& header,
                                                  const std::string& headerLine,
                                                  const TablePlace& place) {
  std::array<std::size_t, columnCount> places{};
  for (std::size_t c = 0; c < columnCount; ++c) {
    const auto found = std::find_if(header.begin(), header.end(), [&](const CsvField& field) {
      return lowerCase(field.text) == lowerCase(columnNames[c]);
    });
    if (found == header.end()) {
      std::string what = std::string("the header has no column \"") + columnNames[c] +
                         "\"; an organisms table begins with the line name,model,A,B";
      // A header name;model;A;B arrives as one field, so the lookup of name already fails, and the
      // hint tells why.
      if (headerLine.find(';') != std::string::npos)
        what += " (its fields are separated by semicolons: save the table with commas)";
      refuse(FailureKind::ValueSyntaxError, place, 0, what);
    }
    places[c] = static_cast<std::size_t>(found - header.begin());
  }
  return places;
}

// The field's number, whole: "17" and "1.75e1", never "17 5" or "17x".
template <typename Value, typename Convert>
std::optional<Value> numberOf(const CsvField& field, Convert convert) {
  // The added newline gives the scanner a byte to stop at, even for an empty field.
  const std::string text = field.text + '\n';
  if (!startsNumberToken(text.data())) return std::nullopt;
  const NumberToken token = scanNumberToken(text.data());
  Value value{};
  // The token must end where the field does: in "17 5" one that stops after 17 ends at offset 2,
  // not 4, and gives no value.
  if (token.fault != TokenFault::None || token.end != text.data() + field.text.size() ||
      convert(token, value) != TokenFault::None)
    return std::nullopt;
  return value;
}

// A row of one field too many where a number and the digits after it
// would be one decimal number: the comma the spreadsheet wrote for a
// decimal point, which the table reads as the end of a field.
void refuseDecimalComma(const std::vector<CsvField>& row, std::size_t headerFields,
                        const std::array<std::size_t, columnCount>& places,
                        const TablePlace& place) {
  // With the header name,model,A,B the row x,1,17,5,2 has five fields; A's place is 2, so "17" and
  // "5" are tried as a pair and refused as 17.5. A row too long for another reason is left to the
  // caller's count check.
  if (row.size() <= headerFields) return;
  for (const std::size_t f : {places[aColumn], places[bColumn]}) {
    if (f + 1 >= row.size()) continue;
    const CsvField& whole = row[f];
    const CsvField& fraction = row[f + 1];
    if (whole.quoted || fraction.quoted || !isDecimalComma(whole.text, fraction.text)) continue;
    const std::string written = whole.text + "," + fraction.text;
    refuse(FailureKind::InvalidSetting, place, whole.column,
           excerpt(written.data(), written.size()) + " is read as two fields, " + whole.text +
               " and " + fraction.text + ", since a comma separates fields; for " + whole.text +
               "." + fraction.text + " write a decimal point");
  }
}

void refuseName(const CsvField& field, const TablePlace& place) {
  if (const std::string fault = organismNameFault(field.text); !fault.empty())
    refuse(FailureKind::ValueSyntaxError, place, field.column, fault);
}

// Indexes the row by the header's places without a bounds check, so the caller must first have
// matched the two field counts.
Organism organismOf(const std::vector<CsvField>& row,
                    const std::array<std::size_t, columnCount>& places, const TablePlace& place) {
  Organism organism;
  const CsvField& name = row[places[nameColumn]];
  refuseName(name, place);
  organism.name = name.text;
  // Does not return, since refuse throws: past each check below the optional holds a value and may
  // be dereferenced.
  const auto numberFault = [&](const CsvField& field, const char* what) {
    std::string why = excerpt(field.text.data(), field.text.size()) + " is no number for " + what;
    // A quoted "17,5" stays one field, which refuseDecimalComma passes over, so the hint is given
    // here.
    if (field.text.find(',') != std::string::npos) why += "; write a decimal point, not a comma";
    refuse(FailureKind::ValueSyntaxError, place, field.column, why);
  };
  const CsvField& model = row[places[modelColumn]];
  const std::optional<int32_t> code = numberOf<int32_t>(model, toInt32);
  if (!code) numberFault(model, "the model (1 quadratic, 2 linear)");
  organism.modelCode = static_cast<ModelCode>(*code);
  if (const std::string fault = modelCodeFault(organism.modelCode); !fault.empty())
    refuse(FailureKind::InvalidSetting, place, model.column, fault);
  const CsvField& a = row[places[aColumn]];
  const CsvField& b = row[places[bColumn]];
  const std::optional<float> aValue = numberOf<float>(a, toFloat);
  if (!aValue) numberFault(a, "coefficient A");
  const std::optional<float> bValue = numberOf<float>(b, toFloat);
  if (!bValue) numberFault(b, "coefficient B");
  organism.coefficientA = *aValue;
  organism.coefficientB = *bValue;
  if (const std::string fault = coefficientBFault(organism.modelCode, organism.coefficientB);
      !fault.empty())
    refuse(FailureKind::InvalidSetting, place, b.column, fault);
  return organism;
}

// An empty line counts as blank, as all_of holds for an empty range; a line of commas alone does
// not, and is read as a row.
bool blankLine(const LineSource& source) {
  return std::all_of(source.line, source.line + source.lineLength,
                     [](char c) { return c == ' ' || c == '\t'; });
}

// Closes the table's file however its reading ends.
struct OpenTable {
  int fd = -1;
  ~OpenTable() {
    if (fd >= 0) (void)os::closeFile(fd);
  }
};

}  // namespace

// A name is part of the names of the reports written for it (--reports):
// what no file name may hold is refused before any run.
std::string organismNameFault(const std::string& name) {
  if (name.empty()) return "the organism has no name";
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and a UTF-8 name
  // would be refused as if it held control characters.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string("/\\:*?\"<>|").find(c) != std::string::npos)
      return "the name " + excerpt(name.data(), name.size()) +
             " holds a character that no file name may hold (/ \\ : * ? \" < > |)";
  return std::string();
}

bool sameOrganism(const std::string& one, const std::string& other) {
  return lowerCase(one) == lowerCase(other);
}

std::vector<Organism> readOrganismsTable(const std::string& name) {
  const std::string path = fullPathOf(name);
  OpenTable table;
  table.fd = os::openForReading(name);
  if (table.fd < 0) throw openFailure(-table.fd, path);
  LineSource source;
  openLineSource(source, table.fd, path, false);
  startTextFile(source);
  TablePlace place{path};
  std::vector<CsvField> fields;
  std::size_t faultColumn = 0;
  // Fills fields from the next line that is not blank. The line number is set before the split, so
  // a quotation fault names its own line.
  const auto nextFields = [&]() {
    while (nextLine(source)) {
      place.line = source.lineNumber;
      if (blankLine(source)) continue;
      if (!splitCsvLine(source.line, source.lineLength, fields, faultColumn))
        refuse(FailureKind::ValueSyntaxError, place, faultColumn,
               "a quotation mark that does not close the field it opens, or text after it");
      return true;
    }
    return false;
  };
  if (!nextFields())
    refuse(FailureKind::ValueSyntaxError, place, 0,
           "the table is empty; it begins with the line name,model,A,B");
  const std::string headerLine(source.line, source.lineLength);
  const int64_t headerNumber = place.line;
  const std::vector<CsvField> header = fields;
  const std::array<std::size_t, columnCount> places = headerPlaces(header, headerLine, place);
  std::vector<Organism> organisms;
  std::vector<int64_t> lines;
  while (nextFields()) {
    // Comes before the count check, which would report a split 17,5 only as 5 fields where the
    // header has 4.
    refuseDecimalComma(fields, header.size(), places, place);
    if (fields.size() != header.size())
      refuse(FailureKind::ValueSyntaxError, place, 0,
             std::to_string(fields.size()) + " fields where the header has " +
                 std::to_string(header.size()));
    Organism organism = organismOf(fields, places, place);
    // lines grows in step with organisms, so lines[k] is where organism k stands. Only accepted
    // rows are compared, so the later of two equal names is the one refused.
    for (std::size_t k = 0; k < organisms.size(); ++k)
      if (sameOrganism(organisms[k].name, organism.name))
        refuse(FailureKind::InvalidSetting, place, fields[places[nameColumn]].column,
               "the organism " + excerpt(organism.name.data(), organism.name.size()) +
                   " is named on line " + std::to_string(lines[k]) + " already");
    organism.line = place.line;
    organisms.push_back(std::move(organism));
    lines.push_back(place.line);
  }
  if (organisms.empty()) {
    place.line = headerNumber;
    refuse(FailureKind::ValueSyntaxError, place, 0,
           "the table names no organism: one row per organism follows its header");
  }
  return organisms;
}

// Gives at most one warning per organism, in their order; an empty turning text gives none.
Warnings organismWarnings(const std::vector<Organism>& organisms, const std::string& tablePath) {
  Warnings warnings;
  for (const Organism& organism : organisms)
    if (const std::string turning =
            turningPointText(organism.modelCode, organism.coefficientA, organism.coefficientB);
        !turning.empty())
      warnings.push_back({"organism " + organism.name + ": " + turning,
                          organism.line > 0 ? tablePath : std::string(), organism.line});
  return warnings;
}
