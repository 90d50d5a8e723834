// The two header lines of a sample file in the solver's own layout:
//   (<surface name> <N>)
//   (<name of column 1> ... <name of column N> [name])
// The first gives N, the number of numeric columns of every record; the
// surface name is everything before the last integer and may itself hold
// digits, '-', '_', '=' and '.'. The second names the columns, as the
// solver and the user's own output routine called them. A column is chosen
// by its name (case-insensitive) or by its number among the N (from 1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/line_source.h"

struct ColumnHeader {
  std::string surface;
  int32_t numbers = 0;             // N
  std::vector<std::string> names;  // the second line's names, perhaps more than N
  // The two lines as read (without CR), by which a repeated header pair of
  // an appended file is known.
  std::string firstLine;
  std::string secondLine;
};

// Reads the two header lines from a fresh source. Raises FatalError
// EndOfFileDuringRead when the file ends before them, ValueSyntaxError when
// the first is not "(<surface name> <N>)" with N from 1 to
// mostColumns, at its line and column; ReadFailure.
ColumnHeader readColumnHeader(LineSource& source);

inline constexpr int32_t mostColumns = 4096;

// The 0-based index of the numeric column that `choice` names (a name of
// the second line, compared case-insensitively, or a number from 1 to N),
// or -1 when there is none.
int32_t findColumn(const ColumnHeader& header, const std::string& choice);

// The name of numeric column `index` (0-based), "" where the second line
// names fewer columns.
std::string columnName(const ColumnHeader& header, int32_t index);

// "1 x, 2 y, ..., 13 uv-dose": the numeric columns as a diagnostic lists
// them.
std::string columnList(const ColumnHeader& header);
