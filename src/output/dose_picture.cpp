// The layout is fixed in viewBox pixels: the two panels on the left share
// the plot's width, the legend takes a column on the right and grows the
// page downwards when a batch has many runs. Each part of the picture is a
// group named after what it shows (histograms, mean-reds, ...), so that a
// reader of the file, or a test, finds it.
#include "output/dose_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "output/label_rows.h"
#include "output/svg_canvas.h"
#include "output/xml_text.h"

namespace {

constexpr double pageWidth = 1100.0;
constexpr double plotLeft = 80.0;
constexpr double plotRight = 720.0;
constexpr double histogramTop = 80.0;
constexpr double histogramBottom = 420.0;
constexpr double redTop = 510.0;
constexpr double redBottom = 720.0;
constexpr double legendLeft = 800.0;
constexpr double smallestPageHeight = 790.0;
constexpr double rowHeight = 15.0;
constexpr int labelRows = 6;
// Names longer than this are shortened in the legend and the labels.
constexpr std::size_t longestName = 40;

constexpr const char* fileColours[] = {"#0072B2", "#56B4E9", "#009E73", "#999999"};
constexpr const char* runColours[] = {"#E69F00", "#D55E00", "#CC79A7", "#000000"};
// Beyond four runs the colours come round again, with dashes.
constexpr const char* runDashes[] = {"", "8 4", "2 3"};

const char* fileColour(std::size_t i) { return fileColours[i % std::size(fileColours)]; }
const char* runColour(std::size_t j) { return runColours[j % std::size(runColours)]; }
const char* runDash(std::size_t j) {
  return runDashes[(j / std::size(runColours)) % std::size(runDashes)];
}

std::string unitText(DoseUnit unit) {
  return unit == DoseUnit::MilliJoulePerSquareCentimetre ? "mJ/cm²" : "J/m²";
}

// The axis title of a value in the picture's unit, with the conversion when
// some run gave it in the other unit; `brief` for an upright title.
std::string unitTitle(std::string_view what, const DosePicture& picture, std::string_view more,
                      bool brief) {
  std::string title = std::string(what) + " (" + unitText(picture.unit);
  for (const PictureRun& run : picture.runs) {
    if (run.unit != picture.unit) {
      title += brief ? ", " + unitText(run.unit) + " runs converted"
                     : "; runs in " + unitText(run.unit) + " converted, 1 mJ/cm² = 10 J/m²";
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

struct LineLabels {
  std::vector<double> xs;
  std::vector<std::string> texts;
  std::vector<std::string> colours;
};

// Labels in white boxes outlined in their lines' colours, staggered in rows
// from firstRowY by rowStep.
void drawLabels(Svg& svg, const LineLabels& labels, std::string_view dash, double firstRowY,
                double rowStep) {
  std::vector<LineLabel> lines;
  for (std::size_t i = 0; i < labels.xs.size(); ++i)
    lines.push_back({labels.xs[i], textWidth(labels.texts[i]) + 6.0});
  const std::vector<PlacedLabel> placed = staggerLabels(lines, plotLeft, plotRight, labelRows);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const double y = firstRowY + rowStep * placed[i].row;
    svg.rect(placed[i].left, y - 11.0, lines[i].width, 15.0, "#ffffff", 0.9, labels.colours[i],
             dash);
    svg.label(placed[i].left + 3.0, y, labels.texts[i], labelSize, "start", "fill=\"#222222\"");
  }
}

// The dose axis: the histogram's bins and every mean drawn over them.
struct DoseAxis {
  bool logarithmic = false;
  const GridHistogram* grid = nullptr;
  Axis axis;
  DoseUnit unit = DoseUnit::JoulePerSquareMetre;

  // Edge k of the bins in the picture's unit.
  double edge(int64_t k) const {
    const double coordinate = binEdge(grid->grid, k);
    const double stored = logarithmic ? std::pow(10.0, coordinate) : coordinate;
    return convertDose(stored, DoseUnit::JoulePerSquareMetre, unit);
  }
  double at(int64_t k) const { return axis.scale.at(edge(k)); }
};

DoseAxis doseAxisOf(const DosePicture& picture) {
  DoseAxis dose;
  dose.unit = picture.unit;
  dose.logarithmic = usesLogAxis(picture.histograms);
  dose.grid = dose.logarithmic ? &picture.histograms.logarithmic : &picture.histograms.linear;
  double low = dose.edge(dose.grid->low);
  double high = dose.edge(dose.grid->high + 1);
  const auto include = [&](double value) {
    if (!std::isfinite(value) || (dose.logarithmic && value <= 0.0)) return;
    low = std::min(low, value);
    high = std::max(high, value);
  };
  // The bands do not stretch the axis: a band of few realizations can be
  // far wider than the doses; it is cut at the panel's edges.
  for (const PictureFile& file : picture.files) include(file.meanDose);
  for (const PictureRun& run : picture.runs)
    if (const RunMean m = meanOf(picture, run); m.drawn) include(m.mean);
  dose.axis = dose.logarithmic ? logAxis(low, high, plotLeft, plotRight)
                               : linearAxis(low, high, plotLeft, plotRight, 7);
  return dose;
}

void histogramPanel(Svg& svg, const DosePicture& picture) {
  const DoseAxis dose = doseAxisOf(picture);
  const GridHistogram& grid = *dose.grid;
  // A bin's amount: its particles, or for weighted particles their weight.
  const auto amount = [&](std::size_t file, std::size_t bin) {
    const FileCounts& counts = grid.files[file];
    return counts.weights.empty() ? static_cast<double>(counts.counts[bin]) : counts.weights[bin];
  };
  const auto share = [&](std::size_t file, double part) {
    const PictureFile& shown = picture.files[file];
    return part / (grid.files[file].weights.empty() ? static_cast<double>(shown.particles)
                                                    : shown.weight);
  };
  double largest = 0.0;
  bool weighted = false;
  for (std::size_t i = 0; i < grid.files.size(); ++i) {
    weighted = weighted || !grid.files[i].weights.empty();
    for (std::size_t bin = 0; bin < grid.files[i].counts.size(); ++bin)
      largest = std::max(largest, share(i, amount(i, bin)));
  }
  const Axis fraction =
      linearAxis(0.0, largest > 0.0 ? largest : 1.0, histogramBottom, histogramTop, 5);
  Axis cumulative;
  cumulative.scale = {0.0, 1.0, histogramBottom, histogramTop, false};
  cumulative.ticks = linearTicks(0.0, 1.0, RoundStep{2, -1});

  svg.label(plotLeft, histogramTop - 10.0, "Particle doses", 12.0, "start",
            "font-weight=\"bold\"");
  horizontalAxis(svg, dose.axis, histogramBottom, histogramTop, plotLeft, plotRight,
                 unitTitle("Particle dose", picture,
                           dose.logarithmic ? ", logarithmic scale" : "", false));
  verticalAxis(svg, fraction, plotLeft, false, true, plotLeft, plotRight,
               weighted ? "Fraction of weight per bin" : "Fraction of particles per bin", 28.0);
  verticalAxis(svg, cumulative, plotRight, true, false, plotLeft, plotRight,
               weighted ? "Cumulative fraction of weight" : "Cumulative fraction of particles",
               plotRight + 52.0);

  svg.open("bands");
  for (std::size_t j = 0; j < picture.runs.size(); ++j) {
    const RunMean m = meanOf(picture, picture.runs[j]);
    if (!m.drawn || m.half == 0.0) continue;
    const double left = dose.axis.scale.inside(m.mean - m.half);
    svg.rect(left, histogramTop, dose.axis.scale.inside(m.mean + m.half) - left,
             histogramBottom - histogramTop, runColour(j), 0.18);
  }
  svg.close();

  std::vector<std::string> rising(grid.files.size());
  svg.open("histograms");
  for (std::size_t i = 0; i < grid.files.size(); ++i) {
    const FileCounts& file = grid.files[i];
    const auto end = file.first + static_cast<int64_t>(file.counts.size());
    const std::string start = "M" + px(dose.at(file.first)) + "," + px(histogramBottom);
    std::string outline = start;
    rising[i] = start;
    double below = 0.0;  // exact for counts: far below 2^53
    for (int64_t k = file.first; k < end; ++k) {
      const double part = amount(i, static_cast<std::size_t>(k - file.first));
      const std::string y = px(fraction.scale.at(share(i, part)));
      outline.append(" L").append(px(dose.at(k))).append(",").append(y);
      outline.append(" L").append(px(dose.at(k + 1))).append(",").append(y);
      below += part;
      rising[i] += " L" + px(dose.at(k + 1)) + "," + px(cumulative.scale.at(share(i, below)));
    }
    outline += " L" + px(dose.at(end)) + "," + px(histogramBottom) + " Z";
    svg.path(outline, fileColour(i), 0.3, fileColour(i), 1.2);
  }
  svg.close();
  svg.open("cumulative");
  for (std::size_t i = 0; i < rising.size(); ++i)
    svg.path(rising[i], "none", 0.0, fileColour(i), 2.0);
  svg.close();

  LineLabels doseLabels;
  svg.open("mean-doses");
  for (std::size_t i = 0; i < picture.files.size(); ++i) {
    const double at = dose.axis.scale.at(picture.files[i].meanDose);
    svg.line(at, histogramTop, at, histogramBottom, fileColour(i), 1.6, "6 3");
    doseLabels.xs.push_back(at);
    doseLabels.texts.push_back("mean dose " + rounded(picture.files[i].meanDose) + " " +
                               unitText(picture.unit));
    doseLabels.colours.emplace_back(fileColour(i));
  }
  drawLabels(svg, doseLabels, "6 3", histogramBottom - 8.0, -rowHeight);
  svg.close();

  LineLabels redLabels;
  svg.open("mean-reds");
  for (std::size_t j = 0; j < picture.runs.size(); ++j) {
    const PictureRun& run = picture.runs[j];
    const RunMean m = meanOf(picture, run);
    if (!m.drawn) continue;
    const double at = dose.axis.scale.at(m.mean);
    svg.line(at, histogramTop, at, histogramBottom, runColour(j), 2.2, runDash(j));
    redLabels.xs.push_back(at);
    redLabels.texts.push_back(shortened(run.settings, longestName) + " " +
                              rounded(run.meanRed) + " " + unitText(run.unit));
    redLabels.colours.emplace_back(runColour(j));
  }
  svg.close();
  svg.open("mean-red-labels");
  drawLabels(svg, redLabels, "", histogramTop + 16.0, rowHeight);
  svg.close();
  svg.rect(plotLeft, histogramTop, plotRight - plotLeft, histogramBottom - histogramTop, "none",
           0.0, "#333333");
}

void redPanel(Svg& svg, const DosePicture& picture) {
  std::size_t realizations = 1;
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  const auto include = [&](double value) {
    if (!std::isfinite(value)) return;
    low = std::min(low, value);
    high = std::max(high, value);
  };
  for (const PictureRun& run : picture.runs) {
    realizations = std::max(realizations, run.reds.size());
    for (const float red : run.reds) include(inPictureUnit(picture, run, red));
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
  low = bandLow;
  high = bandHigh;
  const Axis y = linearAxis(low, high, redBottom, redTop, 5);
  Axis x;
  const auto count = static_cast<double>(realizations);
  x.scale = {0.5, count + 0.5, plotLeft, plotRight, false};
  RoundStep step = roundStep(count, 10);
  if (stepValue(step) < 1.0) step = RoundStep{1, 0};
  x.ticks = linearTicks(1.0, count, step);

  svg.label(plotLeft, redTop - 10.0, "RED by realization", 12.0, "start",
            "font-weight=\"bold\"");
  horizontalAxis(svg, x, redBottom, redTop, plotLeft, plotRight, "Realization");
  verticalAxis(svg, y, plotLeft, false, true, plotLeft, plotRight,
               unitTitle("RED", picture, "", true), 28.0);

  // Runs side by side within a realization, so that equal REDs stay apart.
  const auto runs = static_cast<double>(picture.runs.size());
  const double spread = std::min(0.3, 0.6 / runs);
  svg.open("reds");
  for (std::size_t j = 0; j < picture.runs.size(); ++j) {
    const PictureRun& run = picture.runs[j];
    const double left = x.scale.at(0.5);
    const double right = x.scale.at(static_cast<double>(run.reds.size()) + 0.5);
    const RunMean m = meanOf(picture, run);
    if (m.drawn) {
      if (m.half > 0.0) {
        const double top = y.scale.inside(m.mean + m.half);
        svg.rect(left, top, right - left, y.scale.inside(m.mean - m.half) - top, runColour(j),
                 0.16);
      }
      svg.line(left, y.scale.at(m.mean), right, y.scale.at(m.mean), runColour(j), 1.8,
               runDash(j));
    }
    const double dodge = (static_cast<double>(j) - (runs - 1.0) / 2.0) * spread;
    for (std::size_t r = 0; r < run.reds.size(); ++r) {
      const double red = inPictureUnit(picture, run, run.reds[r]);
      if (std::isfinite(red))
        svg.circle(x.scale.at(static_cast<double>(r + 1) + dodge), y.scale.at(red), 3.2,
                   runColour(j), "#ffffff");
    }
  }
  svg.close();
  svg.rect(plotLeft, redTop, plotRight - plotLeft, redBottom - redTop, "none", 0.0, "#333333");
}

// The legend's column; returns the height it reaches.
double legend(Svg& svg, const DosePicture& picture) {
  double y = histogramTop - 10.0;
  const auto entry = [&](const std::string& text) {
    svg.label(legendLeft + 22.0, y, text);
    y += 14.0;
  };
  const auto note = [&](const std::string& text) {
    svg.label(legendLeft + 22.0, y, text, 10.0, "start", "fill=\"#444444\"");
    y += 14.0;
  };
  svg.open("legend");
  svg.label(legendLeft, y, "Particle files", 12.0, "start", "font-weight=\"bold\"");
  y += 20.0;
  for (std::size_t i = 0; i < picture.files.size(); ++i) {
    const PictureFile& file = picture.files[i];
    svg.rect(legendLeft, y - 9.0, 16.0, 10.0, fileColour(i), 0.3, fileColour(i));
    entry(shortened(file.name, longestName));
    note(std::to_string(file.particles) + " particles, mean dose " + rounded(file.meanDose) +
         " " + unitText(picture.unit));
    y += 4.0;
  }
  svg.line(legendLeft, y - 4.0, legendLeft + 16.0, y - 4.0, "#555555", 2.0);
  entry("cumulative fraction (right axis)");
  y += 2.0;
  svg.line(legendLeft, y - 4.0, legendLeft + 16.0, y - 4.0, "#555555", 1.6, "6 3");
  entry("mean dose");
  y += 14.0;

  svg.label(legendLeft, y, "Runs: mean RED, 95% band", 12.0, "start", "font-weight=\"bold\"");
  y += 20.0;
  for (std::size_t j = 0; j < picture.runs.size(); ++j) {
    const PictureRun& run = picture.runs[j];
    svg.line(legendLeft, y - 4.0, legendLeft + 16.0, y - 4.0, runColour(j), 2.2, runDash(j));
    svg.circle(legendLeft + 8.0, y - 4.0, 3.2, runColour(j), "#ffffff");
    entry(shortened(run.settings, longestName));
    const std::string realizations = std::to_string(run.reds.size()) +
                                     (run.reds.size() == 1 ? " realization" : " realizations");
    if (!std::isfinite(run.meanRed))
      note("RED not finite, not drawn; " + realizations);
    else if (run.halfWidth && std::isfinite(*run.halfWidth))
      note(rounded(run.meanRed) + " ± " + rounded(*run.halfWidth) + " " + unitText(run.unit) +
           ", " + realizations);
    else
      note(rounded(run.meanRed) + " " + unitText(run.unit) + ", " + realizations + ", no band");
    note("particle file " + shortened(picture.files[run.file].name, longestName - 14));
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

std::string dosePictureSvg(const DosePicture& picture) {
  Svg body;
  const std::string title = titleOf(picture);
  // A long title gets a smaller font rather than run off the page; bold
  // letters are about a tenth wider.
  const double titleSize = std::min(17.0, (pageWidth - 40.0) / (textWidth(title, 1.0) * 1.1));
  body.label(pageWidth / 2.0, 36.0, title, titleSize, "middle", "font-weight=\"bold\"");
  double height = smallestPageHeight;
  if (!picture.files.empty()) {
    histogramPanel(body, picture);
    redPanel(body, picture);
    height = std::max(height, legend(body, picture) + 20.0);
  }
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + px(pageWidth) +
         "\" height=\"" + px(height) + "\" viewBox=\"0 0 " + px(pageWidth) + " " + px(height) +
         "\" font-family=\"sans-serif\" fill=\"#222222\">\n";
  svg += "<title>" + xmlText(title) + "</title>\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"" + px(pageWidth) + "\" height=\"" + px(height) +
         "\" fill=\"#ffffff\"/>\n";
  return svg + body.text + "</svg>\n";
}
