/*
 * Runs splitCsvLine over a table of lines and checks, for a line that splits, each field's text
 * and starting column, and for one that does not, the column of the fault.
 */
#include "input/csv_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Split {
  std::string line;
  std::vector<std::string> texts;  // the fields; empty with a fault
  // Columns count from 1 and point at a field's first character after leading blanks, which for a
  // quoted field is its opening quotation mark.
  std::vector<std::size_t> columns;
  // 0 marks a line that splits.
  std::size_t faultColumn = 0;
};

TEST(CsvFields, SplitsALineAsASpreadsheetWritesIt) {
  const std::vector<Split> cases = {
      {"a,b,c", {"a", "b", "c"}, {1, 3, 5}},
      {" a , b ,c ", {"a", "b", "c"}, {2, 6, 9}},
      {"a,,", {"a", "", ""}, {1, 3, 4}},
      {"", {""}, {1}},
      {"\"x, y\",\"say \"\"hi\"\"\"", {"x, y", "say \"hi\""}, {1, 8}},
      {" \"q\" ,z", {"q", "z"}, {2, 7}},
      {"\"open,z", {}, {}, 1},
      {"\"q\"x,z", {}, {}, 4},
  };
  for (const Split& split : cases) {
    SCOPED_TRACE(split.line);
    std::vector<CsvField> fields;
    std::size_t fault = 0;
    const bool whole = splitCsvLine(split.line.data(), split.line.size(), fields, fault);
    ASSERT_EQ(whole, split.faultColumn == 0);
    if (!whole) {
      EXPECT_EQ(fault, split.faultColumn);
      continue;
    }
    ASSERT_EQ(fields.size(), split.texts.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(fields[i].text, split.texts[i]);
      EXPECT_EQ(fields[i].column, split.columns[i]);
    }
  }
}

}  // namespace
