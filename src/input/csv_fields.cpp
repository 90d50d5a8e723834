/*
 * Splits a line in one left-to-right pass: each round of the outer loop reads one field, quoted or
 * plain, then returns at the line's end or steps over the comma.
 */
#include "input/csv_fields.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool splitCsvLine(const char* line, std::size_t length, std::vector<CsvField>& fields,
                  std::size_t& faultColumn) {
  fields.clear();
  std::size_t at = 0;
  for (;;) {
    CsvField field;
    while (at < length && isBlank(line[at])) ++at;
    field.column = at + 1;
    if (at < length && line[at] == '"') {
      field.quoted = true;
      const std::size_t opened = at++;
      for (;;) {
        if (at >= length) {
          faultColumn = opened + 1;
          return false;
        }
        if (line[at] == '"') {
          // The length test comes first, so a mark that ends the line closes the field; "a""b"
          // yields a"b.
          if (at + 1 < length && line[at + 1] == '"') {
            field.text += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field.text += line[at++];
      }
      while (at < length && isBlank(line[at])) ++at;
      if (at < length && line[at] != ',') {
        faultColumn = at + 1;
        return false;
      }
    } else {
      const std::size_t start = at;
      while (at < length && line[at] != ',') ++at;
      std::size_t end = at;
      while (end > start && isBlank(line[end - 1])) --end;
      field.text.assign(line + start, end - start);
    }
    fields.push_back(std::move(field));
    // Tested only after the push, so an empty line gives one empty field and "a," gives two.
    if (at >= length) return true;
    ++at;  // the comma
  }
}
