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

// The panels' left edge, unless their vertical axes' tick labels need more
// room beside the axes' titles.
constexpr double plotLeft = 80.0;
constexpr double legendLine = 14.0;  // from one line of the legend to the next
constexpr double tagGap = 5.0;       // between a legend entry's tag and its name
constexpr double noteSize = 10.0;
constexpr double smallestPageHeight = 820.0;
constexpr double textLine = 13.0;  // from one line of a label to the next
constexpr double laneGap = 8.0;
constexpr double titleSize = 12.0;  // of the panels and the axes
constexpr double titleLine = 15.0;  // from one line of a wrapped title or caption to the next
constexpr double pageTitleSize = 17.0;
constexpr double pageTitleLine = 22.0;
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

// Where the picture's pieces stand, in viewBox pixels: on screen as these
// values have them, the legend in a column beside the panels; on a sheet
// (sheetFrame) narrower, the legend below the panels, and every caption
// and title in lines that fit the sheet's width.
struct Frame {
  bool sheet = false;
  double width = 1100.0;
  double plotRight = 720.0;
  // The strip of labels above the histogram reaches beyond the plot on
  // both sides, over the axes' empty corners, up to the legend.
  double stripLeft = 20.0;
  double stripRight = 788.0;
  double stripTop = 68.0;
  double stripBottom = 100.0;  // where the leaders start
  double histogramTop = 124.0;
  double histogramBottom = 440.0;
  double redTop = 530.0;
  double redBottom = 730.0;
  double convergenceTop = 840.0;  // below the lanes' names and their note
  double legendLeft = 800.0;
  double legendRight = 1088.0;  // where a legend line ends at the latest
  double legendTop = 58.0;      // the baseline of its first heading
  // Where a caption or a title ends at the latest, going on in a line below
  // where it would reach further; a centred one keeps as far from the left.
  // On screen every one has the room it needs.
  double textRight = unlimitedWidth;
};

// A part of the picture begins this far above the first baseline in it, so
// that no letter or mark stands on its edge.
constexpr double partHead = 30.0;
constexpr double partFoot = 8.0;  // below the lowest text in a part
// From a legend entry's first baseline up to above its tallest letter and
// its key, where a part may end.
constexpr double entryRise = 11.0;

// The widest a line centred on x may be.
double centredRoom(const Frame& f, double x) { return 2.0 * (f.textRight - x); }

Frame sheetFrame(std::size_t titleLines) {
  Frame f;
  f.sheet = true;
  f.width = sheetPictureWidth;
  // Room on the right for the cumulative fraction's ticks and its title.
  f.plotRight = f.width - 62.0;
  f.stripLeft = 20.0;
  f.stripRight = f.width - 20.0;
  const double below = static_cast<double>(titleLines - 1) * pageTitleLine;
  f.stripTop += below;
  f.stripBottom += below;
  f.histogramTop += below;
  f.histogramBottom += below;
  f.legendLeft = 20.0;
  f.legendRight = f.width - 12.0;
  f.textRight = f.width - 20.0;
  return f;  // the panels below the histogram stand where the parts before them end
}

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
  Frame f;
  Svg svg;
  PictureLayout layout;
  double left = plotLeft;  // of the panels
  // On a sheet: the parts ended so far, and where the one being drawn
  // begins, its text and the first of its texts' boxes.
  std::vector<DrawnPart> parts;
  double partTop = 0.0;
  std::size_t partTexts = 0;

  // The lowest text of the part being drawn, or `floor` if none is lower.
  double lowestText(double floor) const {
    for (std::size_t k = partTexts; k < svg.texts.size(); ++k)
      floor = std::max(floor, svg.texts[k].bottom);
    return floor;
  }
  // Ends the part being drawn at `at` and begins the next there.
  void cut(double at) {
    parts.push_back({{0.0, partTop, f.width, at}, std::move(svg.text)});
    svg.text.clear();
    partTop = at;
    partTexts = svg.texts.size();
  }
  // Ends the part being drawn below its lowest text; returns where the
  // next begins.
  double endPart(double floor) {
    const double at = lowestText(floor) + partFoot;
    cut(at);
    return at;
  }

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
    return std::pair{lines, packLabels(lines, d.f.stripLeft, d.f.stripRight)};
  };
  bool tagged = false;
  auto [lines, lefts] = tryPlacing(false);
  if (!lefts) {
    tagged = true;
    std::tie(lines, lefts) = tryPlacing(true);
  }
  d.svg.open("line-labels");
  if (!lefts) {
    d.svg.label(d.left, d.f.stripBottom - 4.0,
                "More lines than labels fit here: the legend gives each line's value", labelSize,
                "start", "fill=\"#444444\"");
  } else {
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const StripLabel& label = labels[i];
      const std::vector<std::string> texts =
          tagged ? std::vector<std::string>{label.tag} : label.lines;
      const double height = static_cast<double>(texts.size()) * textLine + 6.0;
      const double left = (*lefts)[i];
      const double top = d.f.stripBottom - height;
      d.svg.rect(left, top, lines[i].width, height, "#ffffff", 1.0, label.colour, label.dash);
      d.layout.labels.push_back({left, top, left + lines[i].width, d.f.stripBottom});
      for (std::size_t k = 0; k < texts.size(); ++k)
        d.svg.label(left + labelPadding, top + textLine + static_cast<double>(k) * textLine,
                    texts[k], labelSize, "start", "fill=\"#222222\"");
      d.line(left + lines[i].width / 2.0, d.f.stripBottom, label.x, d.f.histogramTop, label.colour,
             1.0);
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

DoseAxis doseAxisOf(const DosePicture& picture, const Frame& f, double left) {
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
  dose.axis = dose.logarithmic ? logAxis(low, high, left, f.plotRight)
                               : linearAxis(low, high, left, f.plotRight, 7);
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
Axis fractionAxisOf(const DosePicture& picture, const Frame& f) {
  const GridHistogram& grid = gridOf(picture);
  double largest = 0.0;
  for (std::size_t i = 0; i < grid.files.size(); ++i)
    for (std::size_t bin = 0; bin < grid.files[i].counts.size(); ++bin)
      largest = std::max(largest, share(picture, i, amount(grid.files[i], bin)));
  return linearAxis(0.0, largest > 0.0 ? largest : 1.0, f.histogramBottom, f.histogramTop, 5);
}

// Draws the panel; returns whether the legend has to name the lines.
bool histogramPanel(Drawing& d, const DosePicture& picture, const std::vector<RunStyle>& styles,
                    const Axis& fraction) {
  Svg& svg = d.svg;
  const Frame& f = d.f;
  const DoseAxis dose = doseAxisOf(picture, f, d.left);
  const GridHistogram& grid = *dose.grid;
  bool weighted = false;
  for (const FileCounts& file : grid.files) weighted = weighted || !file.weights.empty();
  Axis cumulative;
  cumulative.scale = {0.0, 1.0, f.histogramBottom, f.histogramTop, false};
  cumulative.ticks = linearTicks(0.0, 1.0, RoundStep{2, -1});

  svg.label(d.left, f.stripTop - 10.0, "Particle doses", titleSize, "start", "", FontWeight::Bold);
  horizontalAxis(svg, dose.axis, f.histogramBottom, f.histogramTop, d.left, f.plotRight,
                 unitTitle("Particle dose", picture,
                           std::string(picture.stored != DoseUnit::JoulePerSquareMetre
                                           ? "; files read as mJ/cm²"
                                           : "") +
                               (dose.logarithmic ? ", logarithmic scale" : ""),
                           false),
                 centredRoom(f, (d.left + f.plotRight) / 2.0));
  verticalAxis(svg, fraction, d.left, false, true, d.left, f.plotRight,
               weighted ? "Fraction of weight per bin" : "Fraction of particles per bin",
               axisTitleX);
  verticalAxis(svg, cumulative, f.plotRight, true, false, d.left, f.plotRight,
               weighted ? "Cumulative fraction of weight" : "Cumulative fraction of particles",
               f.plotRight + 52.0);

  // The first file's bars filled, the later ones as outlined steps over
  // them, so that overlaid shapes stay readable.
  std::vector<std::string> rising(grid.files.size());
  svg.open("histograms");
  for (std::size_t i = 0; i < grid.files.size(); ++i) {
    const FileCounts& file = grid.files[i];
    const std::string start = "M" + px(dose.at(file, file.first)) + "," + px(f.histogramBottom);
    std::string outline = start;
    rising[i] = start;
    double below = 0.0;  // exact for counts: far below 2^53
    for (int64_t k = file.first; k < endOf(file); ++k) {
      const double part = amount(file, static_cast<std::size_t>(k - file.first));
      const double y = fraction.scale.at(share(picture, i, part));
      outline.append(" L").append(px(dose.at(file, k))).append(",").append(px(y));
      outline.append(" L").append(px(dose.at(file, k + 1))).append(",").append(px(y));
      if (part > 0.0) d.mark(dose.at(file, k), y, dose.at(file, k + 1), f.histogramBottom);
      const double x0 = dose.at(file, k);
      const double y0 = cumulative.scale.at(share(picture, i, below));
      below += part;
      const double y1 = cumulative.scale.at(share(picture, i, below));
      d.layout.lines.push_back({x0, y0, dose.at(file, k + 1), y1});
      rising[i] += " L" + px(dose.at(file, k + 1)) + "," + px(y1);
    }
    outline += " L" + px(dose.at(file, endOf(file))) + "," + px(f.histogramBottom);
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
    d.line(at, f.histogramTop, at, f.histogramBottom, fileColour(i), 1.4, meanDoseDash);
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
    d.line(at, f.histogramTop, at, f.histogramBottom, styles[j].colour, 2.2, styles[j].dash);
    labels.push_back({at,
                      {shortened(run.settings, longestName), "RED " + quotedRed(run)},
                      runTag(j),
                      styles[j].colour,
                      styles[j].dash});
  }
  svg.close();
  const bool named = drawStrip(d, labels);
  svg.rect(d.left, f.histogramTop, f.plotRight - d.left, f.histogramBottom - f.histogramTop, "none",
           0.0, "#333333");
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
Axis redAxisOf(const DosePicture& picture, const Frame& f) {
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
  return linearAxis(bandLow, bandHigh, f.redBottom, f.redTop, 5);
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
  const Frame& f = d.f;
  bool boxed = false;
  for (const PictureRun& run : picture.runs)
    boxed = boxed || run.reds.size() > mostMarkedRealizations;
  svg.label(d.left, f.redTop - 10.0, "RED by realization, each run in its lane", titleSize, "start",
            "", FontWeight::Bold);
  verticalAxis(svg, y, d.left, false, true, d.left, f.plotRight,
               unitTitle("RED", picture, "", true), axisTitleX);

  const auto runs = static_cast<double>(picture.runs.size());
  const double laneWidth = (f.plotRight - d.left - laneGap * (runs - 1.0)) / runs;
  // Each lane's name below it, within the lane and the gaps beside it;
  // none where the lanes are too narrow for the longest tag.
  const double nameSize = noteSize;
  const double nameRoom = laneWidth + laneGap / 2.0;
  const bool named = textWidth(runTag(picture.runs.size() - 1), nameSize) <= nameRoom;
  const double middle = (d.left + f.plotRight) / 2.0;
  const std::vector<std::string> caption = wrappedLines(
      std::string(named ? "In each lane: " : "Lanes in the legend's order. In each: ") +
          "the run's REDs in realization order, its mean RED (line) and 95% band",
      centredRoom(f, middle), titleSize);
  if (boxed) {
    double line = f.redBottom + 52.0 + static_cast<double>(caption.size() - 1) * titleLine;
    for (const std::string& part :
         wrappedLines("Runs of more than " + std::to_string(mostMarkedRealizations) +
                          " realizations: a box from the 25th to the 75th percentile with the "
                          "median, whiskers from the 5th to the 95th",
                      centredRoom(f, middle), noteSize)) {
      svg.label(middle, line, part, noteSize, "middle", "fill=\"#444444\"");
      line += textLine;
    }
  }
  svg.open("reds");
  for (std::size_t j = 0; j < picture.runs.size(); ++j) {
    const PictureRun& run = picture.runs[j];
    const RunStyle& style = styles[j];
    const double left = d.left + static_cast<double>(j) * (laneWidth + laneGap);
    const double centre = left + laneWidth / 2.0;
    svg.rect(left, f.redTop, laneWidth, f.redBottom - f.redTop, "#f2f2f2", 0.6);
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
    svg.label(centre, f.redBottom + 15.0, name, nameSize, "middle");
    d.layout.labels.push_back(
        {centre - width / 2.0, f.redBottom + 5.0, centre + width / 2.0, f.redBottom + 18.0});
  }
  svg.close();
  for (std::size_t k = 0; k < caption.size(); ++k)
    svg.label(middle, f.redBottom + 36.0 + static_cast<double>(k) * titleLine, caption[k],
              titleSize, "middle");
  svg.rect(d.left, f.redTop, f.plotRight - d.left, f.redBottom - f.redTop, "none", 0.0, "#333333");
}

// The legend's column; returns the height it reaches. `tagged` when the
// strip shows tags, which the legend explains. On a sheet an entry that
// would reach past its part goes whole onto the next, with the heading
// before it where it is the first of its kind.
double legend(Drawing& d, const DosePicture& picture, const std::vector<RunStyle>& styles,
              bool tagged) {
  Svg& svg = d.svg;
  const Frame& f = d.f;
  double y = f.legendTop;
  const double textLeft = f.legendLeft + 22.0;
  // A tag that the strip shows in place of a full label stands before the
  // name, in a text of its own. A name too long for the legend goes on
  // under itself: the legend is where a name is given whole.
  const auto entry = [&](const std::string& tag, const std::string& text) {
    double x = textLeft;
    if (tagged) {
      svg.label(x, y, tag, labelSize, "start", "", FontWeight::Bold);
      x += textWidth(tag, labelSize, FontWeight::Bold) + tagGap;
    }
    for (const std::string& line : wrappedLines(text, f.legendRight - x)) {
      svg.label(x, y, line);
      y += legendLine;
    }
  };
  const auto note = [&](const std::string& text) {
    for (const std::string& line : wrappedLines(text, f.legendRight - textLeft, noteSize)) {
      svg.label(textLeft, y, line, noteSize, "start", "fill=\"#444444\"");
      y += legendLine;
    }
  };
  // What the part held before an entry, and the entry's first baseline.
  struct EntryStart {
    std::size_t text = 0;
    std::size_t texts = 0;
    double baseline = 0.0;
  };
  std::size_t partStart = 0;  // of the legend's text in the part being drawn
  const auto startEntry = [&] { return EntryStart{svg.text.size(), svg.texts.size(), y}; };
  const auto keepWhole = [&](const EntryStart& start) {
    if (!f.sheet || start.text == partStart ||
        d.lowestText(0.0) + partFoot <= d.partTop + mostSheetPartHeight)
      return;
    const std::string moved = svg.text.substr(start.text);
    svg.text.resize(start.text);
    svg.close();
    d.cut(start.baseline - entryRise);
    d.partTexts = start.texts;
    svg.open("legend");
    partStart = svg.text.size();
    svg.text += moved;
  };
  svg.open("legend");
  partStart = svg.text.size();
  EntryStart start = startEntry();
  svg.label(f.legendLeft, y, "Particle files", titleSize, "start", "", FontWeight::Bold);
  y += 20.0;
  for (std::size_t i = 0; i < picture.files.size(); ++i) {
    const PictureFile& file = picture.files[i];
    if (i > 0) start = startEntry();
    if (i == 0)
      svg.rect(f.legendLeft, y - 9.0, 16.0, 10.0, fileColour(i), 0.3, fileColour(i));
    else
      svg.path("M" + px(f.legendLeft) + "," + px(y + 1.0) + " L" + px(f.legendLeft) + "," +
                   px(y - 9.0) + " L" + px(f.legendLeft + 16.0) + "," + px(y - 9.0) + " L" +
                   px(f.legendLeft + 16.0) + "," + px(y + 1.0),
               "none", 0.0, fileColour(i), 1.8, fileDash(i));
    entry(fileTag(i), file.name);
    svg.line(f.legendLeft, y - 4.0, f.legendLeft + 16.0, y - 4.0, fileColour(i), 1.4, meanDoseDash);
    note("mean dose " + significantText(file.meanDose) + " " + unitSymbol(picture.unit) + ", " +
         std::to_string(file.particles) + " particles");
    y += 4.0;
    keepWhole(start);
  }
  start = startEntry();
  note(
      "Each file on bins of its own; the rising curve in its colour is its cumulative "
      "fraction (right axis)");
  keepWhole(start);
  y += 14.0;

  start = startEntry();
  svg.label(f.legendLeft, y, "Runs: mean RED ± 95% half-width", titleSize, "start", "",
            FontWeight::Bold);
  y += 20.0;
  for (std::size_t j = 0; j < picture.runs.size(); ++j) {
    const PictureRun& run = picture.runs[j];
    if (j > 0) start = startEntry();
    svg.line(f.legendLeft, y - 4.0, f.legendLeft + 16.0, y - 4.0, styles[j].colour, 2.2,
             styles[j].dash);
    svg.circle(f.legendLeft + 8.0, y - 4.0, 3.2, styles[j].colour, "#ffffff");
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
    keepWhole(start);
  }
  if (picture.runs.empty()) keepWhole(start);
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

// The <svg> element of the window on the picture from `top` down, on a
// white ground; `title` as XML text, none where empty.
std::string documentOf(double width, const std::string& top, double height,
                       const std::string& title, const std::string& body) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
  svg.append(px(width)).append("\" height=\"").append(px(height));
  svg.append("\" viewBox=\"0 ").append(top).append(" ").append(px(width)).append(" ");
  svg.append(px(height)).append("\" font-family=\"sans-serif\" fill=\"#222222\">\n");
  if (!title.empty()) svg.append("<title>").append(title).append("</title>\n");
  svg.append("<rect x=\"0\" y=\"").append(top).append("\" width=\"").append(px(width));
  svg.append("\" height=\"").append(px(height)).append("\" fill=\"#ffffff\"/>\n");
  return svg.append(body).append("</svg>\n");
}

}  // namespace

DrawnPicture drawDosePicture(const DosePicture& picture, PictureMedium medium) {
  const std::string title = titleOf(picture);
  Drawing d;
  // On screen a long title gets a smaller font rather than run off the
  // page; on a sheet it goes on in lines of its size.
  double headingSize = pageTitleSize;
  std::vector<std::string> titleLines = {title};
  if (medium == PictureMedium::Sheet) {
    titleLines = wrappedLines(title, sheetPictureWidth - 40.0, headingSize, FontWeight::Bold);
    d.f = sheetFrame(titleLines.size());
  } else {
    headingSize =
        std::min(headingSize, (d.f.width - 40.0) / textWidth(title, 1.0, FontWeight::Bold));
  }
  const Frame& f = d.f;
  Svg& body = d.svg;
  for (std::size_t k = 0; k < titleLines.size(); ++k)
    body.label(f.width / 2.0, 36.0 + static_cast<double>(k) * pageTitleLine, titleLines[k],
               headingSize, "middle", "", FontWeight::Bold);
  double height = smallestPageHeight;
  if (!picture.files.empty()) {
    const std::vector<RunStyle> styles = runStyles(picture);
    // The panels stand further right where the upright axes' tick labels
    // (a narrow spread of REDs, in many digits) would reach their titles.
    // The ticks' labels do not hang on where the axes stand.
    const Axis fraction = fractionAxisOf(picture, f);
    const double widest =
        std::max(widestTickLabel(fraction),
                 picture.runs.empty() ? 0.0 : widestTickLabel(redAxisOf(picture, f)));
    d.left = std::max(
        plotLeft, axisTitleX + textDescent * titleSize + axisTitleGap + widest + tickLabelOffset);
    const bool tagged = histogramPanel(d, picture, styles, fraction);
    std::vector<PanelRunStyle> panelStyles;
    for (std::size_t j = 0; j < styles.size(); ++j)
      panelStyles.push_back({runTag(j), styles[j].colour, styles[j].dash});
    if (medium == PictureMedium::Sheet) {
      // Each panel a part of its own, which the next follows, and the
      // legend in parts after them.
      double top = d.endPart(f.histogramBottom);
      if (!picture.runs.empty()) {
        const double redHeight = f.redBottom - f.redTop;
        d.f.redTop = top + partHead + 4.0;
        d.f.redBottom = f.redTop + redHeight;
        redPanel(d, picture, styles, tagged, redAxisOf(picture, f));
        top = d.endPart(f.redBottom);
      }
      if (hasConvergencePanel(picture)) {
        d.f.convergenceTop = top + partHead + 4.0;
        top = d.endPart(drawConvergencePanel(body, d.layout, picture, panelStyles, plotLeft,
                                             f.plotRight, f.convergenceTop, f.textRight));
      }
      d.f.legendTop = top + partHead - 6.0;
      d.endPart(legend(d, picture, styles, tagged));
    } else {
      if (!picture.runs.empty()) redPanel(d, picture, styles, tagged, redAxisOf(picture, f));
      height = std::max(height, legend(d, picture, styles, tagged) + 20.0);
      if (hasConvergencePanel(picture))
        height = std::max(height, drawConvergencePanel(body, d.layout, picture, panelStyles,
                                                       plotLeft, f.plotRight, f.convergenceTop) +
                                      20.0);
    }
  } else if (medium == PictureMedium::Sheet) {
    d.endPart(0.0);
  }
  DrawnPicture drawn;
  drawn.width = f.width;
  d.layout.texts = std::move(body.texts);
  if (medium == PictureMedium::Screen) {
    drawn.svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    drawn.svg += documentOf(f.width, "0", height, xmlText(title), body.text);
    drawn.parts.push_back({{0.0, 0.0, f.width, height}, drawn.svg});
  } else {
    // Each part the same picture seen through a window of its own height,
    // its coordinates those of the whole; the first holds the title.
    for (DrawnPart& part : d.parts) {
      part.svg = documentOf(f.width, px(part.box.top), part.box.bottom - part.box.top,
                            &part == &d.parts.front() ? xmlText(title) : "", part.svg);
      drawn.svg += part.svg;
    }
    drawn.parts = std::move(d.parts);
  }
  drawn.layout = std::move(d.layout);
  return drawn;
}

std::string dosePictureSvg(const DosePicture& picture) {
  return drawDosePicture(picture, PictureMedium::Screen).svg;
}
