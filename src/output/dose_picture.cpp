#include "output/dose_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <tuple>
#include <utility>

#include "output/convergence_panel.h"
#include "output/figure_text.h"
#include "output/label_strip.h"
#include "output/svg_canvas.h"
#include "output/xml_text.h"

namespace {

constexpr double pageWidth = 1100.0;
// The panels' left edge, unless their vertical axes' tick labels need more
// room beside the axes' titles.
constexpr double plotLeft = 80.0;
constexpr double plotRight = 720.0;
// The strip of labels above the histogram reaches beyond the plot on both
// sides, over the axes' empty corners, up to the legend.
constexpr double stripLeft = 20.0;
constexpr double stripTop = 68.0;
constexpr double stripBottom = 100.0;  // where the leaders start
constexpr double histogramTop = 124.0;
constexpr double histogramBottom = 440.0;
constexpr double redTop = 530.0;
constexpr double redBottom = 730.0;
constexpr double convergenceTop = 840.0;  // below the lanes' names and their note
constexpr double legendLeft = 800.0;
constexpr double stripRight = legendLeft - 12.0;
constexpr double legendRight = pageWidth - 12.0;  // where a legend line ends at the latest
constexpr double legendLine = 14.0;               // from one line of the legend to the next
constexpr double tagGap = 5.0;                    // between a legend entry's tag and its name
constexpr double noteSize = 10.0;
constexpr double smallestPageHeight = 820.0;
constexpr double textLine = 13.0;  // from one line of a label to the next
constexpr double laneGap = 8.0;
constexpr double titleSize = 12.0;  // of the panels and the axes
// An upright axis title's baseline, and its room from the tick labels.
constexpr double axisTitleX = 28.0;
constexpr double axisTitleGap = 6.0;
// Past this many realizations a lane shows its REDs as a box with whiskers:
// one mark each would merge into a smear that hides the mean.
constexpr std::size_t mostMarkedRealizations = 200;
// Names longer than this are shortened in the strip's labels, where the
// legend gives them whole.
constexpr std::size_t longestName = 40;

constexpr const char* fileColours[] = {"#0072B2", "#009E73", "#56B4E9", "#999999"};
constexpr const char* fileDashes[] = {"", "6 3", "2 2", "9 3 2 3"};
constexpr const char* meanDoseDash = "2 3";
// Colour and dash come round at different periods, so that 20 runs get 20
// different pairs and neighbours differ in both.
constexpr const char* runColours[] = {"#D55E00", "#000000", "#E69F00", "#CC79A7"};
constexpr const char* runDashes[] = {"", "9 3", "4 3", "9 3 2 3", "14 3 3 3 3 3"};

const char* fileColour(std::size_t i) { return fileColours[i % std::size(fileColours)]; }
const char* fileDash(std::size_t i) { return fileDashes[i % std::size(fileDashes)]; }

struct RunStyle {
  const char* colour = "";
  const char* dash = "";
};

// Each run's style from its settings file's place among all of them sorted
// by name; a settings file given twice keeps one style.
std::vector<RunStyle> runStyles(const DosePicture& picture) {
  std::vector<std::string> names;
  for (const PictureRun& run : picture.runs) names.push_back(run.settings);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<RunStyle> styles;
  for (const PictureRun& run : picture.runs) {
    const auto rank = static_cast<std::size_t>(
        std::lower_bound(names.begin(), names.end(), run.settings) - names.begin());
    styles.push_back(
        {runColours[rank % std::size(runColours)], runDashes[rank % std::size(runDashes)]});
  }
  return styles;
}

std::string runTag(std::size_t j) { return "R" + std::to_string(j + 1); }
std::string fileTag(std::size_t i) { return "F" + std::to_string(i + 1); }

// The axis title of a value in the picture's unit, with the conversion when
// some run gave it in the other unit; `brief` for an upright title.
std::string unitTitle(std::string_view what, const DosePicture& picture, std::string_view more,
                      bool brief) {
  std::string title = std::string(what) + " (" + unitSymbol(picture.unit);
  for (const PictureRun& run : picture.runs) {
    if (run.unit != picture.unit) {
      title += brief ? ", " + unitSymbol(run.unit) + " runs converted"
                     : "; runs in " + unitSymbol(run.unit) + " converted, 1 mJ/cm² = 10 J/m²";
      break;
    }
  }
  return title + std::string(more) + ")";
}

double inPictureUnit(const DosePicture& picture, const PictureRun& run, float value) {
  return convertDose(value, run.unit, picture.unit);
}

// A run's mean RED and its band, in the picture's unit; no band (half 0)
// with one realization or a half-width that is not finite.
struct RunMean {
  bool drawn = false;
  double mean = 0.0;
  double half = 0.0;
};

RunMean meanOf(const DosePicture& picture, const PictureRun& run) {
  RunMean m;
  if (!std::isfinite(run.meanRed)) return m;
  m.drawn = true;
  m.mean = inPictureUnit(picture, run, run.meanRed);
  if (run.halfWidth && std::isfinite(*run.halfWidth) && *run.halfWidth > 0.0f)
    m.half = inPictureUnit(picture, run, *run.halfWidth);
  return m;
}

// The run's mean RED in its own unit as people quote it: with its
// half-width to two significant digits when it has one.
std::string quotedRed(const PictureRun& run) {
  if (run.halfWidth && std::isfinite(*run.halfWidth) && *run.halfWidth > 0.0f) {
    const QuotedFigures figures = quotedFigures(run.meanRed, *run.halfWidth);
    return figures.mean + " ± " + figures.half + " " + unitSymbol(run.unit);
  }
  return significantText(run.meanRed) + " " + unitSymbol(run.unit);
}

// The document being drawn and the geometry of what it draws.
struct Drawing {
  Svg svg;
  PictureLayout layout;
  double left = plotLeft;  // of the panels

  void mark(double left, double top, double right, double bottom) {
    layout.marks.push_back({std::min(left, right), std::min(top, bottom), std::max(left, right),
                            std::max(top, bottom)});
  }
  void line(double x1, double y1, double x2, double y2, std::string_view stroke, double width,
            std::string_view dash = "") {
    svg.line(x1, y1, x2, y2, stroke, width, dash);
    layout.lines.push_back({x1, y1, x2, y2});
  }
  void markRect(double x, double y, double w, double h, std::string_view fill, double opacity,
                std::string_view stroke = "none", std::string_view dash = "") {
    svg.rect(x, y, w, h, fill, opacity, stroke, dash);
    mark(x, y, x + std::max(w, 0.0), y + std::max(h, 0.0));
  }
};

// A line of the histogram panel to be labelled in the strip above it.
struct StripLabel {
  double x = 0.0;
  std::vector<std::string> lines;  // the full label
  std::string tag;                 // the short one, which the legend explains
  const char* colour = "";
  std::string dash;
};

constexpr double labelPadding = 4.0;

double boxWidth(const std::vector<std::string>& lines) {
  double widest = 0.0;
  for (const std::string& line : lines) widest = std::max(widest, textWidth(line));
  return widest + 2.0 * labelPadding;
}

// The labels side by side in the strip, each joined to its line by a
// leader; when the full labels do not fit, their tags; when those do not
// fit either, a note that the legend names the lines. Returns whether the
// tags were used.
bool drawStrip(Drawing& d, const std::vector<StripLabel>& labels) {
  const auto tryPlacing = [&](bool tagged) {
    std::vector<LineLabel> lines;
    lines.reserve(labels.size());
    for (const StripLabel& label : labels)
      lines.push_back(
          {label.x, boxWidth(tagged ? std::vector<std::string>{label.tag} : label.lines)});
    return std::pair{lines, packLabels(lines, stripLeft, stripRight)};
  };
  bool tagged = false;
  auto [lines, lefts] = tryPlacing(false);
  if (!lefts) {
    tagged = true;
    std::tie(lines, lefts) = tryPlacing(true);
  }
  d.svg.open("line-labels");
  if (!lefts) {
    d.svg.label(d.left, stripBottom - 4.0,
                "More lines than labels fit here: the legend gives each line's value", labelSize,
                "start", "fill=\"#444444\"");
  } else {
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const StripLabel& label = labels[i];
      const std::vector<std::string> texts =
          tagged ? std::vector<std::string>{label.tag} : label.lines;
      const double height = static_cast<double>(texts.size()) * textLine + 6.0;
      const double left = (*lefts)[i];
      const double top = stripBottom - height;
      d.svg.rect(left, top, lines[i].width, height, "#ffffff", 1.0, label.colour, label.dash);
      d.layout.labels.push_back({left, top, left + lines[i].width, stripBottom});
      for (std::size_t k = 0; k < texts.size(); ++k)
        d.svg.label(left + labelPadding, top + textLine + static_cast<double>(k) * textLine,
                    texts[k], labelSize, "start", "fill=\"#222222\"");
      d.line(left + lines[i].width / 2.0, stripBottom, label.x, histogramTop, label.colour, 1.0);
    }
  }
  d.svg.close();
  return tagged || !lefts;
}

// The dose axis: every file's bins and every mean drawn over them.
struct DoseAxis {
  bool logarithmic = false;
  const GridHistogram* grid = nullptr;
  Axis axis;
  DoseUnit unit = DoseUnit::JoulePerSquareMetre;
  DoseUnit stored = DoseUnit::JoulePerSquareMetre;

  // Edge k of a file's bins in the picture's unit.
  double edge(const FileCounts& file, int64_t k) const {
    return convertDose(storedEdge(file.grid, k, logarithmic), stored, unit);
  }
  double at(const FileCounts& file, int64_t k) const { return axis.scale.at(edge(file, k)); }
};

int64_t endOf(const FileCounts& file) {
  return file.first + static_cast<int64_t>(file.counts.size());
}

DoseAxis doseAxisOf(const DosePicture& picture, double left) {
  DoseAxis dose;
  dose.unit = picture.unit;
  dose.stored = picture.stored;
  dose.logarithmic = usesLogAxis(picture.histograms);
  dose.grid = dose.logarithmic ? &picture.histograms.logarithmic : &picture.histograms.linear;
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  const auto include = [&](double value) {
    if (!std::isfinite(value) || (dose.logarithmic && value <= 0.0)) return;
    low = std::min(low, value);
    high = std::max(high, value);
  };
  for (const FileCounts& file : dose.grid->files) {
    include(dose.edge(file, file.first));
    include(dose.edge(file, endOf(file)));
  }
  for (const PictureFile& file : picture.files) include(file.meanDose);
  for (const PictureRun& run : picture.runs)
    if (const RunMean m = meanOf(picture, run); m.drawn) include(m.mean);
  if (!(low <= high)) low = 1.0, high = 10.0;
  dose.axis = dose.logarithmic ? logAxis(low, high, left, plotRight)
                               : linearAxis(low, high, left, plotRight, 7);
  return dose;
}

// The histogram of each file, on the dose axis's grid.
const GridHistogram& gridOf(const DosePicture& picture) {
  return usesLogAxis(picture.histograms) ? picture.histograms.logarithmic
                                         : picture.histograms.linear;
}

// A bin's amount: its particles, or for weighted particles their weight.
double amount(const FileCounts& counts, std::size_t bin) {
  return counts.weights.empty() ? static_cast<double>(counts.counts[bin]) : counts.weights[bin];
}

// An amount as the share of its file's particles or weight.
double share(const DosePicture& picture, std::size_t file, double part) {
  const PictureFile& shown = picture.files[file];
  return part / (gridOf(picture).files[file].weights.empty() ? static_cast<double>(shown.particles)
                                                             : shown.weight);
}

// The histogram's upright axis: the share per bin.
Axis fractionAxisOf(const DosePicture& picture) {
  const GridHistogram& grid = gridOf(picture);
  double largest = 0.0;
  for (std::size_t i = 0; i < grid.files.size(); ++i)
    for (std::size_t bin = 0; bin < grid.files[i].counts.size(); ++bin)
      largest = std::max(largest, share(picture, i, amount(grid.files[i], bin)));
  return linearAxis(0.0, largest > 0.0 ? largest : 1.0, histogramBottom, histogramTop, 5);
}

// Draws the panel; returns whether the legend has to name the lines.
bool histogramPanel(Drawing& d, const DosePicture& picture, const std::vector<RunStyle>& styles,
                    const Axis& fraction) {
  Svg& svg = d.svg;
  const DoseAxis dose = doseAxisOf(picture, d.left);
  const GridHistogram& grid = *dose.grid;
  bool weighted = false;
  for (const FileCounts& file : grid.files) weighted = weighted || !file.weights.empty();
  Axis cumulative;
  cumulative.scale = {0.0, 1.0, histogramBottom, histogramTop, false};
  cumulative.ticks = linearTicks(0.0, 1.0, RoundStep{2, -1});

  svg.label(d.left, stripTop - 10.0, "Particle doses", titleSize, "start", "", FontWeight::Bold);
  horizontalAxis(svg, dose.axis, histogramBottom, histogramTop, d.left, plotRight,
                 unitTitle("Particle dose", picture,
                           std::string(picture.stored != DoseUnit::JoulePerSquareMetre
                                           ? "; files read as mJ/cm²"
                                           : "") +
                               (dose.logarithmic ? ", logarithmic scale" : ""),
                           false));
  verticalAxis(svg, fraction, d.left, false, true, d.left, plotRight,
               weighted ? "Fraction of weight per bin" : "Fraction of particles per bin",
               axisTitleX);
  verticalAxis(svg, cumulative, plotRight, true, false, d.left, plotRight,
               weighted ? "Cumulative fraction of weight" : "Cumulative fraction of particles",
               plotRight + 52.0);

  // The first file's bars filled, the later ones as outlined steps over
  // them, so that overlaid shapes stay readable.
  std::vector<std::string> rising(grid.files.size());
  svg.open("histograms");
  for (std::size_t i = 0; i < grid.files.size(); ++i) {
    const FileCounts& file = grid.files[i];
    const std::string start = "M" + px(dose.at(file, file.first)) + "," + px(histogramBottom);
    std::string outline = start;
    rising[i] = start;
    double below = 0.0;  // exact for counts: far below 2^53
    for (int64_t k = file.first; k < endOf(file); ++k) {
      const double part = amount(file, static_cast<std::size_t>(k - file.first));
      const double y = fraction.scale.at(share(picture, i, part));
      outline.append(" L").append(px(dose.at(file, k))).append(",").append(px(y));
      outline.append(" L").append(px(dose.at(file, k + 1))).append(",").append(px(y));
      if (part > 0.0) d.mark(dose.at(file, k), y, dose.at(file, k + 1), histogramBottom);
      const double x0 = dose.at(file, k);
      const double y0 = cumulative.scale.at(share(picture, i, below));
      below += part;
      const double y1 = cumulative.scale.at(share(picture, i, below));
      d.layout.lines.push_back({x0, y0, dose.at(file, k + 1), y1});
      rising[i] += " L" + px(dose.at(file, k + 1)) + "," + px(y1);
    }
    outline += " L" + px(dose.at(file, endOf(file))) + "," + px(histogramBottom);
    if (i == 0)
      svg.path(outline + " Z", fileColour(i), 0.3, fileColour(i), 1.2);
    else
      svg.path(outline, "none", 0.0, fileColour(i), 1.8, fileDash(i));
  }
  svg.close();
  svg.open("cumulative");
  for (std::size_t i = 0; i < rising.size(); ++i)
    svg.path(rising[i], "none", 0.0, fileColour(i), 2.0, fileDash(i));
  svg.close();

  std::vector<StripLabel> labels;
  svg.open("mean-doses");
  for (std::size_t i = 0; i < picture.files.size(); ++i) {
    const PictureFile& file = picture.files[i];
    if (!std::isfinite(file.meanDose)) continue;
    const double at = dose.axis.scale.at(file.meanDose);
    d.line(at, histogramTop, at, histogramBottom, fileColour(i), 1.4, meanDoseDash);
    labels.push_back(
        {at,
         {shortened(file.name, longestName),
          "mean dose " + significantText(file.meanDose) + " " + unitSymbol(picture.unit)},
         fileTag(i),
         fileColour(i),
         meanDoseDash});
  }
  svg.close();

  svg.open("mean-reds");
  for (std::size_t j = 0; j < picture.runs.size(); ++j) {
    const PictureRun& run = picture.runs[j];
    const RunMean m = meanOf(picture, run);
    if (!m.drawn) continue;
    const double at = dose.axis.scale.at(m.mean);
    d.line(at, histogramTop, at, histogramBottom, styles[j].colour, 2.2, styles[j].dash);
    labels.push_back({at,
                      {shortened(run.settings, longestName), "RED " + quotedRed(run)},
                      runTag(j),
                      styles[j].colour,
                      styles[j].dash});
  }
  svg.close();
  const bool named = drawStrip(d, labels);
  svg.rect(d.left, histogramTop, plotRight - d.left, histogramBottom - histogramTop, "none", 0.0,
           "#333333");
  return named;
}

// The percentile p (0..100) by nearest rank of sorted values.
double nearestRank(const std::vector<double>& sorted, double p) {
  const auto n = static_cast<double>(sorted.size());
  const auto k = static_cast<std::size_t>(std::max(1.0, std::ceil(p * n / 100.0)));
  return sorted[std::min(k, sorted.size()) - 1];
}

// A run of many realizations as a box from the 25th to the 75th percentile
// with its median, and whiskers from the 5th to the 95th.
void drawBox(Drawing& d, const std::vector<double>& sorted, const Axis& y, double centre,
             double width, const RunStyle& style) {
  const double p5 = y.scale.at(nearestRank(sorted, 5.0));
  const double p25 = y.scale.at(nearestRank(sorted, 25.0));
  const double p50 = y.scale.at(nearestRank(sorted, 50.0));
  const double p75 = y.scale.at(nearestRank(sorted, 75.0));
  const double p95 = y.scale.at(nearestRank(sorted, 95.0));
  const double left = centre - width / 2.0;
  d.line(centre, p95, centre, p75, style.colour, 1.2);
  d.line(centre, p25, centre, p5, style.colour, 1.2);
  d.line(centre - width / 4.0, p95, centre + width / 4.0, p95, style.colour, 1.2);
  d.line(centre - width / 4.0, p5, centre + width / 4.0, p5, style.colour, 1.2);
  d.markRect(left, p75, width, p25 - p75, "#ffffff", 0.7, style.colour);
  d.line(left, p50, left + width, p50, style.colour, 2.0);
}

// The RED panel's upright axis.
Axis redAxisOf(const DosePicture& picture) {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const PictureRun& run : picture.runs) {
    for (const float red : run.reds) {
      const double value = inPictureUnit(picture, run, red);
      if (!std::isfinite(value)) continue;
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  if (!(low <= high)) low = 0.0, high = 1.0;  // no finite RED at all
  // The bands stretch the axis by at most the REDs' own span on either
  // side (all of it when the REDs are equal), so that the wide band of few
  // realizations, cut at the panel's edges, leaves the points readable.
  const double span = high - low;
  double bandLow = low;
  double bandHigh = high;
  for (const PictureRun& run : picture.runs) {
    if (const RunMean m = meanOf(picture, run); m.drawn) {
      bandLow = std::min(bandLow, m.mean - m.half);
      bandHigh = std::max(bandHigh, m.mean + m.half);
    }
  }
  if (span > 0.0) {
    bandLow = std::max(bandLow, low - span);
    bandHigh = std::min(bandHigh, high + span);
  }
  return linearAxis(bandLow, bandHigh, redBottom, redTop, 5);
}

// A lane's name as it fits under the lane: the settings file's name, or
// as much of it as fits with "…" after it, or its tag where not six
// characters fit (or where the strip shows tags).
std::string laneName(const PictureRun& run, std::size_t j, double room, double size, bool tagged) {
  constexpr std::size_t fewestShown = 6;
  std::string whole = shortened(run.settings, longestName);
  if (textWidth(whole, size) <= room) return whole;
  if (!tagged)
    for (std::size_t shown = shownLength(whole) - 1; shown >= fewestShown; --shown)
      if (std::string name = shortened(run.settings, shown); textWidth(name, size) <= room)
        return name;
  return runTag(j);
}

void redPanel(Drawing& d, const DosePicture& picture, const std::vector<RunStyle>& styles,
              bool tagged, const Axis& y) {
  Svg& svg = d.svg;
  bool boxed = false;
  for (const PictureRun& run : picture.runs)
    boxed = boxed || run.reds.size() > mostMarkedRealizations;
  svg.label(d.left, redTop - 10.0, "RED by realization, each run in its lane", titleSize, "start",
            "", FontWeight::Bold);
  verticalAxis(svg, y, d.left, false, true, d.left, plotRight, unitTitle("RED", picture, "", true),
               axisTitleX);
  if (boxed)
    svg.label((d.left + plotRight) / 2.0, redBottom + 52.0,
              "Runs of more than " + std::to_string(mostMarkedRealizations) +
                  " realizations: a box from the 25th to the 75th percentile with the median, "
                  "whiskers from the 5th to the 95th",
              10.0, "middle", "fill=\"#444444\"");

  const auto runs = static_cast<double>(picture.runs.size());
  const double laneWidth = (plotRight - d.left - laneGap * (runs - 1.0)) / runs;
  // Each lane's name below it, within the lane and the gaps beside it;
  // none where the lanes are too narrow for the longest tag.
  const double nameSize = noteSize;
  const double nameRoom = laneWidth + laneGap / 2.0;
  const bool named = textWidth(runTag(picture.runs.size() - 1), nameSize) <= nameRoom;
  svg.open("reds");
  for (std::size_t j = 0; j < picture.runs.size(); ++j) {
    const PictureRun& run = picture.runs[j];
    const RunStyle& style = styles[j];
    const double left = d.left + static_cast<double>(j) * (laneWidth + laneGap);
    const double centre = left + laneWidth / 2.0;
    svg.rect(left, redTop, laneWidth, redBottom - redTop, "#f2f2f2", 0.6);
    const RunMean m = meanOf(picture, run);
    if (m.drawn && m.half > 0.0) {
      const double top = y.scale.inside(m.mean + m.half);
      d.markRect(left, top, laneWidth, y.scale.inside(m.mean - m.half) - top, style.colour, 0.18);
    }
    std::vector<double> values;
    for (const float red : run.reds) values.push_back(inPictureUnit(picture, run, red));
    if (run.reds.size() > mostMarkedRealizations) {
      std::vector<double> sorted;
      for (const double value : values)
        if (std::isfinite(value)) sorted.push_back(value);
      std::sort(sorted.begin(), sorted.end());
      if (!sorted.empty()) drawBox(d, sorted, y, centre, std::min(laneWidth * 0.5, 40.0), style);
    } else {
      const auto n = static_cast<double>(values.size());
      const double radius = std::clamp(laneWidth / n * 0.4, 1.2, 3.2);
      for (std::size_t r = 0; r < values.size(); ++r) {
        if (!std::isfinite(values[r])) continue;
        const double x = left + (static_cast<double>(r) + 0.5) / n * laneWidth;
        const double at = y.scale.at(values[r]);
        svg.circle(x, at, radius, style.colour, "#ffffff");
        d.mark(x - radius, at - radius, x + radius, at + radius);
      }
    }
    if (m.drawn)
      d.line(left, y.scale.at(m.mean), left + laneWidth, y.scale.at(m.mean), style.colour, 1.8,
             style.dash);
    if (!named) continue;
    const std::string name = laneName(run, j, nameRoom, nameSize, tagged);
    const double width = textWidth(name, nameSize);
    svg.label(centre, redBottom + 15.0, name, nameSize, "middle");
    d.layout.labels.push_back(
        {centre - width / 2.0, redBottom + 5.0, centre + width / 2.0, redBottom + 18.0});
  }
  svg.close();
  svg.label((d.left + plotRight) / 2.0, redBottom + 36.0,
            std::string(named ? "In each lane: " : "Lanes in the legend's order. In each: ") +
                "the run's REDs in realization order, its mean RED (line) and 95% band",
            titleSize, "middle");
  svg.rect(d.left, redTop, plotRight - d.left, redBottom - redTop, "none", 0.0, "#333333");
}

// The legend's column; returns the height it reaches. `tagged` when the
// strip shows tags, which the legend explains.
double legend(Svg& svg, const DosePicture& picture, const std::vector<RunStyle>& styles,
              bool tagged) {
  double y = stripTop - 10.0;
  const double textLeft = legendLeft + 22.0;
  // A tag that the strip shows in place of a full label stands before the
  // name, in a text of its own. A name too long for the legend goes on
  // under itself: the legend is where a name is given whole.
  const auto entry = [&](const std::string& tag, const std::string& text) {
    double x = textLeft;
    if (tagged) {
      svg.label(x, y, tag, labelSize, "start", "", FontWeight::Bold);
      x += textWidth(tag, labelSize, FontWeight::Bold) + tagGap;
    }
    for (const std::string& line : wrappedLines(text, legendRight - x)) {
      svg.label(x, y, line);
      y += legendLine;
    }
  };
  const auto note = [&](const std::string& text) {
    for (const std::string& line : wrappedLines(text, legendRight - textLeft, noteSize)) {
      svg.label(textLeft, y, line, noteSize, "start", "fill=\"#444444\"");
      y += legendLine;
    }
  };
  svg.open("legend");
  svg.label(legendLeft, y, "Particle files", titleSize, "start", "", FontWeight::Bold);
  y += 20.0;
  for (std::size_t i = 0; i < picture.files.size(); ++i) {
    const PictureFile& file = picture.files[i];
    if (i == 0)
      svg.rect(legendLeft, y - 9.0, 16.0, 10.0, fileColour(i), 0.3, fileColour(i));
    else
      svg.path("M" + px(legendLeft) + "," + px(y + 1.0) + " L" + px(legendLeft) + "," +
                   px(y - 9.0) + " L" + px(legendLeft + 16.0) + "," + px(y - 9.0) + " L" +
                   px(legendLeft + 16.0) + "," + px(y + 1.0),
               "none", 0.0, fileColour(i), 1.8, fileDash(i));
    entry(fileTag(i), file.name);
    svg.line(legendLeft, y - 4.0, legendLeft + 16.0, y - 4.0, fileColour(i), 1.4, meanDoseDash);
    note("mean dose " + significantText(file.meanDose) + " " + unitSymbol(picture.unit) + ", " +
         std::to_string(file.particles) + " particles");
    y += 4.0;
  }
  note(
      "Each file on bins of its own; the rising curve in its colour is its cumulative "
      "fraction (right axis)");
  y += 14.0;

  svg.label(legendLeft, y, "Runs: mean RED ± 95% half-width", titleSize, "start", "",
            FontWeight::Bold);
  y += 20.0;
  for (std::size_t j = 0; j < picture.runs.size(); ++j) {
    const PictureRun& run = picture.runs[j];
    svg.line(legendLeft, y - 4.0, legendLeft + 16.0, y - 4.0, styles[j].colour, 2.2,
             styles[j].dash);
    svg.circle(legendLeft + 8.0, y - 4.0, 3.2, styles[j].colour, "#ffffff");
    entry(runTag(j), run.settings);
    const std::string realizations =
        std::to_string(run.reds.size()) + (run.reds.size() == 1 ? " realization" : " realizations");
    if (!std::isfinite(run.meanRed))
      note("RED not finite, not drawn; " + realizations);
    else if (run.halfWidth && std::isfinite(*run.halfWidth) && *run.halfWidth > 0.0f)
      note(quotedRed(run) + ", " + realizations);
    else
      note(quotedRed(run) + ", " + realizations + ", no band");
    note("particle file " + picture.files[run.file].name);
    y += 4.0;
  }
  svg.close();
  return y;
}

std::string titleOf(const DosePicture& picture) {
  if (picture.files.empty()) return "Dose distribution: no completed run";
  std::string title =
      picture.files.size() == 1 ? "Dose distribution of " : "Dose distributions of ";
  for (std::size_t i = 0; i < picture.files.size(); ++i) {
    if (i > 0) title += i + 1 == picture.files.size() ? " and " : ", ";
    title += picture.files[i].name;
  }
  return title;
}

}  // namespace

DrawnPicture drawDosePicture(const DosePicture& picture) {
  Drawing d;
  Svg& body = d.svg;
  const std::string title = titleOf(picture);
  // A long title gets a smaller font rather than run off the page.
  const double size = std::min(17.0, (pageWidth - 40.0) / textWidth(title, 1.0, FontWeight::Bold));
  body.label(pageWidth / 2.0, 36.0, title, size, "middle", "", FontWeight::Bold);
  double height = smallestPageHeight;
  if (!picture.files.empty()) {
    const std::vector<RunStyle> styles = runStyles(picture);
    // The panels stand further right where the upright axes' tick labels
    // (a narrow spread of REDs, in many digits) would reach their titles.
    const Axis fraction = fractionAxisOf(picture);
    const Axis reds = redAxisOf(picture);
    const double widest =
        std::max(widestTickLabel(fraction), picture.runs.empty() ? 0.0 : widestTickLabel(reds));
    d.left = std::max(
        plotLeft, axisTitleX + textDescent * titleSize + axisTitleGap + widest + tickLabelOffset);
    const bool tagged = histogramPanel(d, picture, styles, fraction);
    if (!picture.runs.empty()) redPanel(d, picture, styles, tagged, reds);
    height = std::max(height, legend(body, picture, styles, tagged) + 20.0);
    if (hasConvergencePanel(picture)) {
      std::vector<PanelRunStyle> panelStyles;
      for (std::size_t j = 0; j < styles.size(); ++j)
        panelStyles.push_back({runTag(j), styles[j].colour, styles[j].dash});
      height = std::max(height, drawConvergencePanel(body, d.layout, picture, panelStyles, plotLeft,
                                                     plotRight, convergenceTop) +
                                    20.0);
    }
  }
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + px(pageWidth) +
         "\" height=\"" + px(height) + "\" viewBox=\"0 0 " + px(pageWidth) + " " + px(height) +
         "\" font-family=\"sans-serif\" fill=\"#222222\">\n";
  svg += "<title>" + xmlText(title) + "</title>\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"" + px(pageWidth) + "\" height=\"" + px(height) +
         "\" fill=\"#ffffff\"/>\n";
  svg += body.text + "</svg>\n";
  d.layout.texts = std::move(body.texts);
  return {svg, std::move(d.layout)};
}

std::string dosePictureSvg(const DosePicture& picture) { return drawDosePicture(picture).svg; }
