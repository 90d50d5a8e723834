/*
 * Draws the chart of half-width against particle count on an SVG canvas, with its title, its
 * caption and a sentence for each run that has a series. It goes over the runs first to collect
 * the range of what will be plotted, makes both axes from that range, and then goes over them
 * again to place the points and the fitted laws. Text flows downwards: the y that one block
 * reaches decides where the next begins, and the last one goes back to the caller. Runs without a
 * series are passed over, but still count when a style is looked up.
 */
#include "output/convergence_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "output/convergence_table.h"
#include "output/figure_text.h"
#include "output/xml_text.h"

namespace {

constexpr double panelHeight = 220.0;
constexpr double textLine = 14.0;
constexpr double markSize = 3.2;
constexpr double captionSize = 10.0;
constexpr double titleSize = 12.0;
constexpr double titleLine = 15.0;
constexpr const char* precisionColour = "#777777";

// The law through the report's half-widths where they are, else the delta
// method's: h(n) = precision * sqrt(needed / n).
struct FittedLaw {
  bool drawn = false;
  double needed = 0.0;
};

// The report's count is taken whenever it is present, so an infinite one leaves the law undrawn
// even where the delta method has a finite count. Only a finite count above 0 has a place on a
// logarithmic axis.
FittedLaw lawOf(const PictureConvergence& series) {
  FittedLaw law;
  const std::optional<double>& needed = series.needed ? series.needed : series.neededByDelta;
  if (needed && std::isfinite(*needed) && *needed > 0.0) {
    law.drawn = true;
    law.needed = *needed;
  }
  return law;
}

// A logarithmic axis has no place for 0 or below, and an infinity would ruin its range. The range
// and the points go through this same test, so that no point is drawn that the axes did not take
// into account.
bool usable(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

bool hasConvergencePanel(const DosePicture& picture) {
  return std::any_of(picture.runs.begin(), picture.runs.end(),
                     [](const PictureRun& run) { return run.convergence.has_value(); });
}

double drawConvergencePanel(Svg& svg, PictureLayout& layout, const DosePicture& picture,
                            const std::vector<PanelRunStyle>& styles, double plotLeft,
                            double plotRight, double top, double textRight) {
  const double lineWidth = textRight - plotLeft;
  // The title's lines go down from above the panel, and the panel below them.
  const std::vector<std::string> title = wrappedLines(
      "Particle-count precision: the 95% half-width against the particles per realization",
      lineWidth, titleSize, FontWeight::Bold);
  for (std::size_t k = 0; k < title.size(); ++k)
    svg.label(plotLeft, top - 10.0 + static_cast<double>(k) * titleLine, title[k], titleSize,
              "start", "", FontWeight::Bold);
  // With `top` at 840 and a title of two lines, the baselines are 830 and 845 and the panel starts
  // at 855: the last line keeps its 10 pixels above the frame.
  top += static_cast<double>(title.size() - 1) * titleLine;
  const double bottom = top + panelHeight;
  // The ranges start out empty, from infinity down to minus infinity, so that the first usable
  // value sets both ends.
  double lowN = std::numeric_limits<double>::infinity();
  double highN = -lowN;
  double lowH = lowN;
  double highH = -lowN;
  const auto include = [](double value, double& low, double& high) {
    if (!usable(value)) return;
    low = std::min(low, value);
    high = std::max(high, value);
  };
  for (const PictureRun& run : picture.runs) {
    if (!run.convergence) continue;
    const PictureConvergence& series = *run.convergence;
    // The three vectors run in parallel: both kinds of half-width need an entry for every entry of
    // `particles`, NaN or 0 where there is no value.
    for (std::size_t i = 0; i < series.particles.size(); ++i) {
      include(series.particles[i], lowN, highN);
      include(series.halfWidths[i], lowH, highH);
      include(series.deltaHalfWidths[i], lowH, highH);
    }
    // The precision's line a little above the panel's foot.
    include(series.precision, lowH, highH);
    include(series.precision * 0.7, lowH, highH);
    // The needed count may lie beyond the largest size of the series, and the dashed law runs on
    // to it, so the axis has to reach that far.
    if (const FittedLaw law = lawOf(series); law.drawn) include(law.needed, lowN, highN);
  }
  // An axis needs two different ends. A single size of 300 gives 150 to 600, since `highN` is
  // computed from the `lowN` just halved; with no usable value at all, low is still above high and
  // the range becomes 1 to 4.
  if (!(lowN < highN)) lowN = lowN <= highN ? lowN / 2.0 : 1.0, highN = lowN * 4.0;
  if (!(lowH < highH)) lowH = lowH <= highH ? lowH / 2.0 : 0.1, highH = lowH * 4.0;
  const Axis x = logAxis(lowN, highN, plotLeft, plotRight);
  // The pixels are given as bottom, then top, because y grows downwards in SVG and larger
  // half-widths should stand higher.
  const Axis y = logAxis(lowH, highH, bottom, top);

  const double axisTitle =
      horizontalAxis(svg, x, bottom, top, plotLeft, plotRight,
                     "Particles per realization (the first ⌈n/2ᵏ⌉ of each), logarithmic scale",
                     2.0 * (textRight - (plotLeft + plotRight) / 2.0));
  verticalAxis(svg, y, plotLeft, false, true, plotLeft, plotRight, "Half-width (% of the mean RED)",
               28.0);

  svg.open("convergence");
  // One precision is asked of every run of a batch.
  double precision = 1.0;
  for (const PictureRun& run : picture.runs)
    if (run.convergence) precision = run.convergence->precision;
  const double at = y.scale.at(precision);
  svg.line(plotLeft, at, plotRight, at, precisionColour, 1.0, "5 3");
  // Drawing on the canvas does not enter a line or mark in the layout here, so each is added
  // beside its drawing call; a new one needs the same pair.
  layout.lines.push_back({plotLeft, at, plotRight, at});
  svg.label(plotRight + 6.0, at + 4.0, "±" + significantText(precision) + "%", labelSize, "start",
            std::string("fill=\"") + precisionColour + "\"");
  for (std::size_t j = 0; j < picture.runs.size(); ++j) {
    const PictureRun& run = picture.runs[j];
    if (!run.convergence) continue;
    const PictureConvergence& series = *run.convergence;
    // Styles go by the run's place among all runs, not among those with a series, so that a run
    // keeps its colour and tag.
    const PanelRunStyle& style = styles[j];
    std::string reported;
    std::string delta;
    for (std::size_t i = 0; i < series.particles.size(); ++i) {
      // A size or half-width that cannot be placed is left out, and the path joins its neighbours
      // directly: the first usable point starts with "M" whatever its index.
      if (!usable(series.particles[i])) continue;
      const double px0 = x.scale.at(series.particles[i]);
      if (usable(series.halfWidths[i])) {
        const double py = y.scale.at(series.halfWidths[i]);
        reported += (reported.empty() ? "M" : " L") + px(px0) + "," + px(py);
        svg.circle(px0, py, markSize, style.colour, "#ffffff");
        layout.marks.push_back({px0 - markSize, py - markSize, px0 + markSize, py + markSize});
      }
      if (usable(series.deltaHalfWidths[i])) {
        const double py = y.scale.at(series.deltaHalfWidths[i]);
        delta += (delta.empty() ? "M" : " L") + px(px0) + "," + px(py);
        svg.rect(px0 - markSize, py - markSize, 2.0 * markSize, 2.0 * markSize, "#ffffff", 1.0,
                 style.colour);
        layout.marks.push_back({px0 - markSize, py - markSize, px0 + markSize, py + markSize});
      }
    }
    if (!reported.empty()) svg.path(reported, "none", 0.0, style.colour, 1.4);
    if (!delta.empty()) svg.path(delta, "none", 0.0, style.colour, 1.0, "2 2");
    if (const FittedLaw law = lawOf(series); law.drawn) {
      const double from = *std::min_element(series.particles.begin(), series.particles.end());
      // The law's half-width at n particles, as a y. With a precision of 1% and 48000 particles
      // needed, n = 3000 gives sqrt(16) = 4%. Both axes being logarithmic, the law is straight and
      // its two ends are enough to draw it.
      const auto height = [&](double n) {
        return y.scale.at(series.precision * std::sqrt(law.needed / n));
      };
      const double x1 = x.scale.at(from);
      const double x2 = x.scale.at(law.needed);
      svg.line(x1, height(from), x2, height(law.needed), style.colour, 1.2, "7 4");
      layout.lines.push_back({x1, height(from), x2, height(law.needed)});
      // At the needed count the law equals the precision, so it ends on the grey line; this
      // upright tick marks the place.
      svg.line(x2, at - 6.0, x2, at + 6.0, style.colour, 2.0);
      layout.lines.push_back({x2, at - 6.0, x2, at + 6.0});
    }
  }
  svg.close();
  svg.rect(plotLeft, top, plotRight - plotLeft, bottom - top, "none", 0.0, "#333333");

  // The caption's lines, a line below the axis's title and each other.
  double line = axisTitle;
  for (const std::string& part :
       wrappedLines("Circles: the report's half-width at each size; squares: the delta method's; "
                    "dashed: the 1/√n law to the particles needed",
                    lineWidth, captionSize)) {
    // `line` holds the baseline of the last text written, so it moves down before each label. The
    // runs' sentences below carry on from it.
    line += textLine;
    svg.label(plotLeft, line, part, captionSize, "start", "fill=\"#444444\"");
  }
  svg.open("particles-needed");
  for (std::size_t j = 0; j < picture.runs.size(); ++j) {
    const PictureRun& run = picture.runs[j];
    if (!run.convergence) continue;
    const PictureConvergence& series = *run.convergence;
    std::string text = styles[j].tag + " " + shortened(run.settings, 40) + ": ";
    const std::string asked = "for ±" + significantText(series.precision) + "%";
    if (series.needed)
      text += aboutCount(*series.needed) + " particles per realization " + asked;
    else if (series.neededByDelta)
      text += aboutCount(*series.neededByDelta) + " particles per realization " + asked +
              ", by the delta method";
    else
      text += "no count of particles " + asked;
    // Where the delta method alone has a count, the sentence already gives it, so the bracket is
    // added only when both are there.
    if (series.needed && series.neededByDelta)
      text += " (by the delta method: " + aboutCount(*series.neededByDelta) + ")";
    for (const std::string& part : wrappedLines(text, lineWidth)) {
      line += textLine;
      svg.label(plotLeft, line, part, labelSize, "start",
                std::string("fill=\"") + styles[j].colour + "\"");
    }
  }
  svg.close();
  // The last baseline plus some room for the letters that reach below it.
  return line + 6.0;
}
