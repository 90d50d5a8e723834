// A table of the report page as a reader is shown it: headings in words,
// each with its unit, and cells already shown to the digits that mean
// something. A table wider than a printed sheet is cut into blocks of
// columns, one under the other, each beginning with the columns that name
// its rows, so that no column is ever lost past the sheet's right margin.
// Nothing here fails.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct PageTable {
  std::string name;  // its class in the page, which tests find it by
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;  // each as many cells as headings
  std::size_t keyColumns = 1;                  // the first columns, which name a row
};

// The columns of each block, in order: the key columns, then as many of the
// others as fit on the narrower of A4 and Letter at the page's printed
// type size. A column that does not fit beside the key columns still gets a
// block of its own.
std::vector<std::vector<std::size_t>> columnBlocks(const PageTable& table);

// The HTML of the table, a <table> for each block; a number's cell is set
// right-aligned and never broken, any other cell broken where it must be.
std::string pageTableHtml(const PageTable& table);

// Whether a cell holds a number (a figure or a count) rather than a name.
bool numberCell(const std::string& cell);
