// The two header lines of a particle sample file, read once for every
// reading of it: the default layout, the solver's own layout by columns,
// --columns and Python all take them from here. The solver writes
//   (<surface name> <N>)
//   (<name of column 1> ... <name of column N> [name])
// where N counts the numeric columns of every record; the surface name is
// everything before the last integer and may itself hold digits, '-', '_',
// '=' and '.'. But a first line's last integer is not always the count
// (stored files end it in a seed, a release size), and many files' header
// lines are free text. So the count is the first line's integer only where
// the second line's names agree with it; otherwise the first record's count
// of numbers. A column is chosen by its name (case-insensitive) or by its
// number among the N (from 1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/line_source.h"

// Where the count of numeric columns came from.
enum class ColumnCount : uint8_t {
  Header,       // the first line's last integer, which the second line's names agree with
  FirstRecord,  // the first record's count of numbers
  FirstLine,    // the first line's last integer, with no names and no record to agree with it
  None,         // nothing gives a count
};

struct ColumnHeader {
  std::string surface;  // the first line between its parentheses, less the count
  int32_t numbers = 0;  // N; 0 when ColumnCount::None
  ColumnCount counted = ColumnCount::None;
  int32_t firstLineInteger = -1;    // the first line's last integer, -1 for none
  int32_t firstRecordNumbers = -1;  // the numbers of the line after the header, -1: no record
  std::vector<std::string> names;   // the second line's names, perhaps more than N
  // The two lines as read (without CR), by which a repeated header pair of
  // an appended file is known.
  std::string firstLine;
  std::string secondLine;
};

inline constexpr int32_t mostColumns = 4096;

// Reads the two header lines from a fresh source, and looks at the line
// after them without taking it. Never refuses what the lines hold: the
// default layout's header lines are free text. Raises FatalError
// EndOfFileDuringRead when the file ends before them; ReadFailure.
ColumnHeader readColumnHeader(LineSource& source);

// How many columns the second line names: its words, less a last "name"
// (the record's name, no numeric column).
int32_t namedColumns(const ColumnHeader& header);

// Whether the header names the record's numeric columns: the second line
// names as many as the first record holds.
bool namesColumns(const ColumnHeader& header);

// The numbers of a record line "[<id> <id>] ((<numbers>) ...)" (ending in
// its LF), -1 for a line that is no record.
int32_t recordNumbers(const char* line);

// Raises FatalError ValueSyntaxError, naming the file by `path`, where
// nothing gives the count (ColumnCount::None).
void requireColumnCount(const ColumnHeader& header, const std::string& path);

// What --columns says of the count: "as the first header line gives it", ...
std::string countOrigin(const ColumnHeader& header);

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
