// The report page's tables as plain text, for the tests that read a page:
// the cells of every table of a class (a wide table is several, one block
// of columns after the other, each with its heading row), and each
// particle file's lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

using PageRows = std::vector<std::vector<std::string>>;

inline std::string unescapedHtml(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities)
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), character);
  return text;
}

// The rows of every table of that class, in the page's order, each its
// cells' text.
inline PageRows pageTableRows(const std::string& html, const std::string& name) {
  PageRows rows;
  const std::string opening = "<table class=\"" + name + "\">";
  for (std::size_t start = html.find(opening); start != std::string::npos;
       start = html.find(opening, start + 1)) {
    const std::size_t end = html.find("</table>", start);
    for (std::size_t row = html.find("<tr>", start); row < end; row = html.find("<tr>", row + 1)) {
      const std::size_t rowEnd = html.find("</tr>", row);
      std::vector<std::string> cells;
      for (std::size_t cell = html.find("<t", row + 4); cell < rowEnd;
           cell = html.find("<t", cell + 1)) {
        const std::size_t open = html.find('>', cell) + 1;
        const std::size_t close = html.find("</t", open);
        cells.push_back(unescapedHtml(html.substr(open, close - open)));
        cell = close;
      }
      rows.push_back(cells);
    }
  }
  return rows;
}

// Each version of a particle file the page lists, its lines' values in
// order: name, full path, size, modified, records, SHA-256, read by.
inline PageRows pageParticleFiles(const std::string& html) {
  constexpr std::size_t lines = 7;
  PageRows files;
  const PageRows rows = pageTableRows(html, "particle-file");
  for (std::size_t row = 0; row + lines <= rows.size(); row += lines) {
    std::vector<std::string> file;
    for (std::size_t line = row; line < row + lines; ++line) file.push_back(rows[line].at(1));
    files.push_back(file);
  }
  return files;
}
