/*
 * Collects SVG elements as text, maps data values to positions on the sheet, and draws axes from
 * the two. An axis is made first, from a data range and the positions of its ends; its scale then
 * places ticks, grid lines and labels through the canvas. Each label also records the box it
 * covers, estimated from its text width, beside the markup it appends. Elements are painted in the
 * order appended, so later ones cover earlier ones.
 */
#include "output/svg_canvas.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "output/xml_text.h"

namespace {

constexpr std::string_view axisColour = "#333333";
constexpr std::string_view gridColour = "#e4e4e4";
constexpr double axisTitleSize = 12.0;
constexpr double axisTitleLine = 15.0;  // from one line of a wrapped title to the next

}  // namespace

// Fixed notation with two decimals, whatever the locale. A tiny negative such as -0.001 rounds to
// "-0.00" and is written as "0.00".
std::string px(double value) {
  char text[48];
  char* const end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
  std::string shown(text, end);
  return shown == "-0.00" ? "0.00" : shown;
}

double Scale::at(double value) const {
  // Stays at -1 for a value of 0 or less on a logarithmic scale, which has no logarithm; the clamp
  // below then puts it just before the low end.
  double share = -1.0;
  if (!logarithmic)
    share = (value - low) / (high - low);
  else if (value > 0.0)
    share = std::log10(value / low) / std::log10(high / low);
  // Values off the scale stop 2% beyond its ends: with from 100 and to 600, anything far above the
  // high end lands at 610. It also works where from exceeds to, as on an axis that rises up the
  // sheet.
  return from + std::clamp(share, -0.02, 1.02) * (to - from);
}

double Scale::inside(double value) const {
  // std::clamp needs its bounds in ascending order, and from may be the larger one.
  return std::clamp(at(value), std::min(from, to), std::max(from, to));
}

Axis linearAxis(double low, double high, double from, double to, int intervals) {
  // Equal ends would make the scale divide by zero, so the range is widened: 20 to 20 becomes 19
  // to 21, and 0 to 0 becomes -1 to 1.
  if (!(high > low)) {
    const double pad = low != 0.0 ? std::fabs(low) * 0.05 : 1.0;
    low -= pad;
    high += pad;
  }
  const RoundStep step = roundStep(high - low, intervals);
  Axis axis;
  axis.scale = {multipleBelow(low, step), multipleAbove(high, step), from, to, false};
  axis.ticks = linearTicks(axis.scale.low, axis.scale.high, step);
  return axis;
}

// Both ends must be above 0, as the scale divides by its low end and takes logarithms.
Axis logAxis(double low, double high, double from, double to) {
  Axis axis;
  axis.scale = {roundValueBelow(low), roundValueAbove(high), from, to, true};
  axis.ticks = logTicks(axis.scale.low, axis.scale.high);
  return axis;
}

// Each group opened needs its own close, or the markup is not well formed; the name goes in
// unescaped.
void Svg::open(std::string_view name) { text += "<g class=\"" + std::string(name) + "\">\n"; }

void Svg::close() { text += "</g>\n"; }

void Svg::line(double x1, double y1, double x2, double y2, std::string_view stroke, double width,
               std::string_view dash) {
  text += "<line x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" + px(y2) +
          "\" stroke=\"" + std::string(stroke) + "\" stroke-width=\"" + px(width) + "\"";
  if (!dash.empty()) text += " stroke-dasharray=\"" + std::string(dash) + "\"";
  text += "/>\n";
}

void Svg::rect(double x, double y, double w, double h, std::string_view fill, double opacity,
               std::string_view stroke, std::string_view dash) {
  // A negative width or height is an error in SVG, so it is drawn as 0.
  text += "<rect x=\"" + px(x) + "\" y=\"" + px(y) + "\" width=\"" + px(std::max(w, 0.0)) +
          "\" height=\"" + px(std::max(h, 0.0)) + "\" fill=\"" + std::string(fill) +
          "\" fill-opacity=\"" + px(opacity) + "\" stroke=\"" + std::string(stroke) + "\"";
  if (!dash.empty()) text += " stroke-dasharray=\"" + std::string(dash) + "\"";
  text += "/>\n";
}

void Svg::circle(double x, double y, double r, std::string_view fill, std::string_view stroke) {
  text += "<circle cx=\"" + px(x) + "\" cy=\"" + px(y) + "\" r=\"" + px(r) + "\" fill=\"" +
          std::string(fill) + "\" stroke=\"" + std::string(stroke) + "\" stroke-width=\"0.80\"/>\n";
}

void Svg::path(const std::string& d, std::string_view fill, double fillOpacity,
               std::string_view stroke, double width, std::string_view dash) {
  text += "<path d=\"" + d + "\" fill=\"" + std::string(fill) + "\" fill-opacity=\"" +
          px(fillOpacity) + "\" stroke=\"" + std::string(stroke) + "\" stroke-width=\"" +
          px(width) + "\" stroke-linejoin=\"round\"";
  if (!dash.empty()) text += " stroke-dasharray=\"" + std::string(dash) + "\"";
  text += "/>\n";
}

// The content is escaped, but extra is inserted as it stands and must already be valid attributes.
void Svg::label(double x, double y, std::string_view content, double size, std::string_view anchor,
                std::string_view extra, FontWeight weight) {
  text += "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\" font-size=\"" + px(size) + "\"";
  if (anchor != "start") text += " text-anchor=\"" + std::string(anchor) + "\"";
  if (weight == FontWeight::Bold) text += " font-weight=\"bold\"";
  if (!extra.empty()) text += " " + std::string(extra);
  text += ">" + xmlText(content) + "</text>\n";
  const double width = textWidth(content, size, weight);
  // The box follows the anchor: a text 40 wide at x = 100 spans 80 to 120 for "middle", 60 to 100
  // for "end" and 100 to 140 otherwise.
  const double left = anchor == "middle" ? x - width / 2.0 : anchor == "end" ? x - width : x;
  texts.push_back({left, y - textAscent * size, left + width, y + textDescent * size});
}

void Svg::verticalLabel(double x, double y, std::string_view content, double size) {
  text += "<text transform=\"translate(" + px(x) + "," + px(y) + ") rotate(-90)\" font-size=\"" +
          px(size) + "\" text-anchor=\"middle\">" + xmlText(content) + "</text>\n";
  // Turned upright, the letters' tops face left.
  const double width = textWidth(content, size);
  // The text's width becomes the box's height, centred on y: a title 60 wide at y = 200 covers 170
  // to 230.
  texts.push_back(
      {x - textAscent * size, y - width / 2.0, x + textDescent * size, y + width / 2.0});
}

double horizontalAxis(Svg& svg, const Axis& axis, double y, double gridTop, double plotLeft,
                      double plotRight, std::string_view title, double titleWidth) {
  for (const AxisTick& tick : axis.ticks) {
    const double x = axis.scale.at(tick.value);
    // A tick without a label is a minor one: a shorter mark, with no grid line.
    if (tick.label.empty()) {
      svg.line(x, y, x, y + 3.0, axisColour, 1.0);
      continue;
    }
    svg.line(x, gridTop, x, y, gridColour, 1.0);
    svg.line(x, y, x, y + 5.0, axisColour, 1.0);
    svg.label(x, y + 18.0, tick.label, labelSize, "middle");
  }
  // Starts one line early because the loop advances before it draws: the first title line sits at
  // y + 38, a second at y + 53. The last baseline is returned, so that a caller can place things
  // below it.
  double line = y + 38.0 - axisTitleLine;
  for (const std::string& part : wrappedLines(title, titleWidth, axisTitleSize)) {
    line += axisTitleLine;
    svg.label((plotLeft + plotRight) / 2.0, line, part, axisTitleSize, "middle");
  }
  return line;
}

void verticalAxis(Svg& svg, const Axis& axis, double x, bool right, bool grid, double plotLeft,
                  double plotRight, std::string_view title, double titleX) {
  for (const AxisTick& tick : axis.ticks) {
    const double y = axis.scale.at(tick.value);
    if (tick.label.empty()) {
      svg.line(x, y, right ? x + 3.0 : x - 3.0, y, axisColour, 1.0);
      continue;
    }
    if (grid) svg.line(plotLeft, y, plotRight, y, gridColour, 1.0);
    svg.line(x, y, right ? x + 5.0 : x - 5.0, y, axisColour, 1.0);
    svg.label(right ? x + tickLabelOffset : x - tickLabelOffset, y + 4.0, tick.label, labelSize,
              right ? "start" : "end");
  }
  // The midpoint of the two ends centres the title whichever of them is the larger.
  svg.verticalLabel(titleX, (axis.scale.from + axis.scale.to) / 2.0, title, axisTitleSize);
}

double widestTickLabel(const Axis& axis) {
  double widest = 0.0;
  for (const AxisTick& tick : axis.ticks) widest = std::max(widest, textWidth(tick.label));
  return widest;
}
