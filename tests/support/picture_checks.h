// Checks of an SVG picture with the Debian tools that read and render it:
// xmllint (libxml2-utils) parses it and answers XPath questions, rsvg-convert
// (librsvg2-bin) renders it to PNG, pngtopnm (netpbm) turns that into a PPM
// whose pixels a test can count. A test without the tools skips, naming the
// one that is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct CommandResult {
  std::string out;  // standard output; standard error is left to the test log
  int status = -1;
};

// Runs a shell command line.
CommandResult runCommand(const std::string& command);

// The first of the tools that is not on the PATH, or "" when all are.
std::string missingPictureTool();

// The answer of xmllint --xpath to an expression over the file, without its
// line end; elements are named by *[local-name()='...'], since the SVG
// namespace has no prefix.
std::string xpath(const std::string& svgPath, const std::string& expression);

// The picture rendered at `zoom` times its size: its pixels, row by row,
// each 0xRRGGBB.
struct RenderedPicture {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<uint32_t> pixels;
};
RenderedPicture renderedPicture(const std::string& svgPath, const std::string& pngPath,
                                double zoom);

// Every colour of the picture rendered at `zoom` times its size, as 0xRRGGBB.
std::set<uint32_t> renderedColours(const std::string& svgPath, const std::string& pngPath,
                                   double zoom);
