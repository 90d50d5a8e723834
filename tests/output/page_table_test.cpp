/*
 * Checks how a table is split to fit the width of a page and how it is written as HTML.
 * columnBlocks returns lists of column indices, one list for each part of the table, with the key
 * columns repeated at the front of each so that a row can still be recognised. Whether a cell
 * counts as a number decides its alignment in the HTML.
 */
#include "output/page_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first keys columns hold a short name and the others the given cell, so the cell's length
// controls how wide the table is. Two equal rows suffice, as only widths matter here.
PageTable tableOf(std::size_t columns, const std::string& cell, std::size_t keys = 1) {
  PageTable table;
  table.name = "t";
  table.keyColumns = keys;
  std::vector<std::string> row;
  for (std::size_t column = 0; column < columns; ++column) {
    table.headings.push_back("heading " + std::to_string(column));
    row.push_back(column < keys ? "run.txt" : cell);
  }
  table.rows = {row, row};
  return table;
}

using Blocks = std::vector<std::vector<std::size_t>>;

TEST(ColumnBlocks, ATableThatFitsIsOneBlock) {
  EXPECT_EQ(columnBlocks(tableOf(6, "13.304")), (Blocks{{0, 1, 2, 3, 4, 5}}));
}

// Sixteen columns of ten-digit figures are too wide for a sheet at 9 pt:
// every block begins with the key columns, and the other columns each come
// once, in order.
TEST(ColumnBlocks, AWideTableGoesOnInBlocksThatEachBeginWithTheKeys) {
  const Blocks blocks = columnBlocks(tableOf(16, "0.12345e-05", 2));
  ASSERT_GT(blocks.size(), 1u);
  std::vector<std::size_t> others;
  for (const std::vector<std::size_t>& block : blocks) {
    // More than two entries means at least one column besides the keys; it also makes the indexing
    // and the begin() + 2 below valid.
    ASSERT_GT(block.size(), 2u);
    EXPECT_EQ(block[0], 0u);
    EXPECT_EQ(block[1], 1u);
    others.insert(others.end(), block.begin() + 2, block.end());
  }
  std::vector<std::size_t> expected;
  for (std::size_t column = 2; column < 16; ++column) expected.push_back(column);
  EXPECT_EQ(others, expected);
}

// A column wider than the sheet beside the keys still has a block, alone.
TEST(ColumnBlocks, AColumnTooWideForAnyBlockHasOneOfItsOwn) {
  const Blocks blocks = columnBlocks(tableOf(3, std::string(200, '7')));
  EXPECT_EQ(blocks, (Blocks{{0, 1}, {0, 2}}));
}

TEST(PageTableHtml, NumbersRightAlignedNamesEscapedEveryBlockWithItsHeadings) {
  PageTable table;
  table.name = "summary";
  table.headings = {"settings file", "mean RED (mJ/cm²)", "status"};
  // The ampersand must not be escaped after the angle brackets, or &lt; would turn into &amp;lt;.
  // NaN stands in a number column and is aligned like one.
  table.rows = {{"<a&b>.txt", "13.304", "ok"}, {"c.txt", "NaN", "math error"}};
  EXPECT_EQ(pageTableHtml(table),
            "<table class=\"summary\">\n<thead><tr><th>settings file</th><th>mean RED "
            "(mJ/cm²)</th><th>status</th></tr></thead>\n<tbody>\n"
            "<tr><td>&lt;a&amp;b&gt;.txt</td><td class=\"number\">13.304</td><td>ok</td></tr>\n"
            "<tr><td>c.txt</td><td class=\"number\">NaN</td><td>math error</td></tr>\n"
            "</tbody>\n</table>\n");
}

TEST(NumberCell, FiguresAndCountsButNoNameOrEmptyCell) {
  for (const char* number : {"13.304", "-0.5", "1.2346e+05", "1498", "NaN", "-Infinity"})
    EXPECT_TRUE(numberCell(number)) << number;
  // "-" and "e" occur inside figures but are none without a digit, and a date or "a1.txt" has
  // digits without being a figure.
  for (const char* name : {"", "-", "e", "all", "ok", "2023-11-14 22:13:20 UTC", "a1.txt"})
    EXPECT_FALSE(numberCell(name)) << name;
}

}  // namespace
