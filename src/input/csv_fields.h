// The fields of one line of a small CSV table that a user writes by hand or
// saves from a spreadsheet (RFC 4180 within a line): fields separated by
// commas, a field between quotation marks keeping its commas and its doubled
// quotation marks as one. The blanks around an unquoted field are not part
// of it, as a spreadsheet drops them. A field never spans lines: the tables
// read this way hold names and numbers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct CsvField {
  std::string text;
  std::size_t column = 1;  // where it starts on its line, from 1
  bool quoted = false;
};

// The fields of line[0..length). A quotation mark left open at the line's
// end, or text after a closing one, is a fault: false, with `faultColumn`
// where it lies.
bool splitCsvLine(const char* line, std::size_t length, std::vector<CsvField>& fields,
                  std::size_t& faultColumn);
