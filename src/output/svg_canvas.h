// The drawing primitives of the picture: an SVG 1.1 fragment built as text,
// with coordinates to a hundredth of a pixel and every piece of text passed
// through xmlText; the scales that map values to pixels, linear or
// logarithmic; and the axes with their round ticks. Nothing here fails.
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "output/axis_ticks.h"
#include "output/text_metrics.h"

// A rectangle of the picture, in viewBox pixels.
struct PictureBox {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
};

// A coordinate with two decimals, never "-0.00".
std::string px(double value);

struct Scale {
  double low = 0.0;  // the values at the axis's ends
  double high = 1.0;
  double from = 0.0;  // their pixels
  double to = 1.0;
  bool logarithmic = false;

  // The pixel of value, held a little beyond the ends for values outside
  // (and at the low end for a value of 0 or below on a logarithmic scale).
  double at(double value) const;
  // The pixel of value, held within the ends.
  double inside(double value) const;
};

struct Axis {
  Scale scale;
  std::vector<AxisTick> ticks;  // a tick with an empty label is a minor one
};

// A linear axis over low..high widened to round multiples of a step of about
// (high - low) / intervals; a range of one value is widened around it first.
Axis linearAxis(double low, double high, double from, double to, int intervals);
// A logarithmic axis over low..high (0 < low < high) widened to round values.
Axis logAxis(double low, double high, double from, double to);

struct Svg {
  std::string text;
  // Where each text drawn stands, from its font's widths, ascent and
  // descent (text_metrics.h), so that a test can tell that none touches
  // another.
  std::vector<PictureBox> texts;

  // <g class="name">: the picture's parts are grouped by what they show.
  void open(std::string_view name);
  void close();
  void line(double x1, double y1, double x2, double y2, std::string_view stroke, double width,
            std::string_view dash = "");
  void rect(double x, double y, double w, double h, std::string_view fill, double opacity,
            std::string_view stroke = "none", std::string_view dash = "");
  void circle(double x, double y, double r, std::string_view fill, std::string_view stroke);
  // d is a path of M, L and Z commands with coordinates made by px.
  void path(const std::string& d, std::string_view fill, double fillOpacity,
            std::string_view stroke, double width, std::string_view dash = "");
  // `content` is plain text; `extra` more attributes, ready made.
  void label(double x, double y, std::string_view content, double size = labelSize,
             std::string_view anchor = "start", std::string_view extra = "",
             FontWeight weight = FontWeight::Regular);
  // Text turned upright, centred on x, y, reading upwards.
  void verticalLabel(double x, double y, std::string_view content, double size);
};

// Where nothing asks a text to wrap: it has the room it needs.
inline constexpr double unlimitedWidth = std::numeric_limits<double>::infinity();

// Ticks, labels and light grid lines of an axis along the bottom of a panel
// from plotLeft to plotRight, and its title below, in lines no wider than
// titleWidth; returns the baseline of the title's last line.
double horizontalAxis(Svg& svg, const Axis& axis, double y, double gridTop, double plotLeft,
                      double plotRight, std::string_view title, double titleWidth = unlimitedWidth);
// The same up the side of a panel at x (on its right when `right`); grid
// lines only when `grid`; the title turned upright at titleX.
void verticalAxis(Svg& svg, const Axis& axis, double x, bool right, bool grid, double plotLeft,
                  double plotRight, std::string_view title, double titleX);

// Where a vertical axis's tick labels stand from the axis, and how wide its
// widest one is.
inline constexpr double tickLabelOffset = 8.0;
double widestTickLabel(const Axis& axis);
