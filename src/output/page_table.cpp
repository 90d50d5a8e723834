#include "output/page_table.h"

#include <algorithm>
#include <string_view>

#include "output/text_metrics.h"
#include "output/xml_text.h"

namespace {

// The printed sheet's room, in points: A4's width (210 mm, narrower than
// Letter's 215.9 mm) less the page's margins of 11 mm a side, and less a
// tenth for what the estimate below does not see (kerning, the fonts a
// printer substitutes).
constexpr double mmInPoints = 72.0 / 25.4;
constexpr double sheetRoom = (210.0 - 2 * 11.0) * mmInPoints * 0.9;
// The page's printed type size and a cell's padding and border, in points
// (the style sheet in report_page.cpp sets them).
constexpr double printedSize = 9.0;
constexpr double cellPadding = 2 * 0.4 * printedSize + 1.0;
// A name is broken where it must be; so that the table still reads well,
// its column is given at least the room of this many ems, or its own.
constexpr double nameRoom = 8.0 * printedSize;

// A row short of a cell shows it empty.
const std::string& cellOf(const std::vector<std::string>& row, std::size_t column) {
  static const std::string none;
  return column < row.size() ? row[column] : none;
}

// The widest part of text that a line break cannot split: a word of it.
double longestWord(std::string_view text, FontWeight weight) {
  double widest = 0.0;
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t blank = text.find(' ', from);
    if (blank == std::string_view::npos) blank = text.size();
    widest = std::max(widest, textWidth(text.substr(from, blank - from), printedSize, weight));
    from = blank + 1;
  }
  return widest;
}

// The room a column needs: its heading's longest word, its numbers whole and
// its names up to nameRoom.
double columnRoom(const PageTable& table, std::size_t column) {
  double room = longestWord(table.headings[column], FontWeight::Bold);
  for (const std::vector<std::string>& row : table.rows) {
    const std::string& cell = cellOf(row, column);
    room = std::max(room, numberCell(cell) ? textWidth(cell, printedSize)
                                           : std::min(textWidth(cell, printedSize), nameRoom));
  }
  return room + cellPadding;
}

}  // namespace

bool numberCell(const std::string& cell) {
  if (cell == "NaN" || cell == "Infinity" || cell == "-Infinity") return true;
  bool digit = false;
  for (const char c : cell) {
    digit = digit || (c >= '0' && c <= '9');
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e')) return false;
  }
  return digit;
}

std::vector<std::vector<std::size_t>> columnBlocks(const PageTable& table) {
  const std::size_t keys = std::min(table.keyColumns, table.headings.size());
  std::vector<double> rooms;
  for (std::size_t column = 0; column < table.headings.size(); ++column)
    rooms.push_back(columnRoom(table, column));
  std::vector<std::size_t> keyColumns;
  double keyRoom = 0.0;
  for (std::size_t column = 0; column < keys; ++column) {
    keyColumns.push_back(column);
    keyRoom += rooms[column];
  }
  std::vector<std::vector<std::size_t>> blocks;
  std::vector<std::size_t> block = keyColumns;
  double used = keyRoom;
  for (std::size_t column = keys; column < table.headings.size(); ++column) {
    if (block.size() > keys && used + rooms[column] > sheetRoom) {
      blocks.push_back(block);
      block = keyColumns;
      used = keyRoom;
    }
    block.push_back(column);
    used += rooms[column];
  }
  blocks.push_back(block);
  return blocks;
}

std::string pageTableHtml(const PageTable& table) {
  std::string html;
  for (const std::vector<std::size_t>& block : columnBlocks(table)) {
    html += "<table class=\"" + table.name + "\">\n<thead><tr>";
    for (const std::size_t column : block)
      html += "<th>" + xmlText(table.headings[column]) + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    for (const std::vector<std::string>& row : table.rows) {
      html += "<tr>";
      for (const std::size_t column : block) {
        const std::string& cell = cellOf(row, column);
        html += (numberCell(cell) ? "<td class=\"number\">" : "<td>") + xmlText(cell) + "</td>";
      }
      html += "</tr>\n";
    }
    html += "</tbody>\n</table>\n";
  }
  return html;
}
