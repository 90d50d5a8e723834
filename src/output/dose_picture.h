// The picture of a batch, one self-contained SVG 1.1 document written by
// hand (no script, no external font or image, generic font families): on
// top the histogram of the particle doses of every particle file, each on
// bins of its own (the first filled, the others as outlined steps on the
// same fraction scale), with the cumulative fraction on a right-hand axis,
// each run's mean RED and each file's mean dose as lines, labelled in a
// strip above the plot with leaders to their lines; below, each run in a
// lane of its own: its REDs by realization (past 200 realizations a box
// with whiskers), its mean and its 95% band; where runs carry their
// subsample series, a panel of their half-widths against the particles per
// realization below (convergence_panel.h). Doses and REDs are drawn in
// one unit, the first run's; a run in the other unit is converted
// (1 mJ/cm^2 = 10 J/m^2) and the axis titles say so. Colours are the
// Okabe-Ito palette, which readers with any common colour-vision deficiency
// tell apart, and every line has a dash pattern of its own as well, so that
// a grey print tells them apart: cool colours for the particle files, warm
// ones and black for the runs. A run's colour and dash follow from its
// place among the batch's settings files sorted by name, so that it keeps
// them however the batch is ordered. Nothing here fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dose/dose_histogram.h"
#include "dose/dose_unit.h"
#include "output/svg_canvas.h"

struct PictureFile {
  std::string name;  // the particle file as its settings name it
  int64_t particles = 0;
  double meanDose = 0.0;  // in the picture's unit
  // The total weight of its particles where they are weighted: the
  // histogram then shows each bin's fraction of it. 0 for unweighted ones.
  double weight = 0.0;
};

// A run's subsample series (dose/convergence.h) for the picture's panel of
// particle-count precision: each size's half-widths in percent of the
// run's mean RED, largest size first; NaN where a size has none.
struct PictureConvergence {
  std::vector<double> particles;        // per realization, at each size
  std::vector<double> halfWidths;       // the report's, across the realizations
  std::vector<double> deltaHalfWidths;  // the delta method's
  double precision = 1.0;               // the half-width asked, in percent
  // The particles per realization the 1/sqrt(n) law gives for that
  // half-width, by each of the two.
  std::optional<double> needed;
  std::optional<double> neededByDelta;
};

struct PictureRun {
  std::string settings;  // the settings file's name
  std::size_t file = 0;  // its particle file: an index into DosePicture::files
  DoseUnit unit = DoseUnit::JoulePerSquareMetre;  // of its REDs
  std::vector<float> reds;                        // realization 1 first
  float meanRed = 0.0f;                           // with one realization its RED
  std::optional<float> halfWidth;                 // with two or more realizations
  // With --convergence: a panel below the lanes shows it.
  std::optional<PictureConvergence> convergence;
};

struct DosePicture {
  DoseUnit unit = DoseUnit::JoulePerSquareMetre;  // of the axes: the first run's
  // Of the particle files' doses, which the histograms count as they are.
  DoseUnit stored = DoseUnit::JoulePerSquareMetre;
  std::vector<PictureFile> files;
  DoseHistograms histograms;  // the counts of the files, in the order of files
  std::vector<PictureRun> runs;
};

// The whole document, UTF-8. Values that are not finite are left out of the
// drawing, and the legend says so.
std::string dosePictureSvg(const DosePicture& picture);

// Where the document's pieces stand, in viewBox pixels (PictureBox is the
// canvas's), so that a test can tell from the geometry that no label covers
// what is drawn and no text touches another.
struct PictureSegment {
  double x1 = 0.0;
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;
};

struct PictureLayout {
  std::vector<PictureBox> labels;     // the boxes of the line labels and the lanes' names
  std::vector<PictureBox> texts;      // every text, from its font's widths (text_metrics.h)
  std::vector<PictureBox> marks;      // histogram bars, bands, boxes, realization marks
  std::vector<PictureSegment> lines;  // mean lines, leaders, whiskers, cumulative curves
};

// Where the picture is to be seen. On a screen (and in --plot's file) it is
// one document 1100 px wide with the legend beside the panels. On a printed
// sheet (the report page) it is drawn sheetPictureWidth wide, the legend
// below the panels and every caption and title wrapped to that width, so
// that printed across the sheet between the page's margins its smallest
// text (10 px) comes to 9 pt or more; and it is cut into parts, each panel
// one and the legend in as many as it needs, each no taller than a sheet
// holds, so that a browser breaks the page between them and never through
// one.
enum class PictureMedium { Screen, Sheet };

// The width of A4 less the report page's margins of 11 mm, the narrower of
// A4 and Letter, is 532.9 pt: 10 px across 560 px print at 9.5 pt.
inline constexpr double sheetPictureWidth = 560.0;
// Letter's height less the page's margins of 12 mm is 724 pt, and a pixel
// prints at 0.98 pt across its width: a part of 680 px leaves room for a
// heading above it.
inline constexpr double mostSheetPartHeight = 680.0;

// A part of a picture: its window on the whole (the whole, on screen) and
// its document.
struct DrawnPart {
  PictureBox box;
  std::string svg;
};

struct DrawnPicture {
  // On screen the document, as dosePictureSvg returns it; on a sheet the
  // parts' <svg> elements one after another, without an XML declaration,
  // to stand inline in an HTML page.
  std::string svg;
  double width = 0.0;
  std::vector<DrawnPart> parts;
  PictureLayout layout;  // in the coordinates of the whole, across its parts
};

DrawnPicture drawDosePicture(const DosePicture& picture,
                             PictureMedium medium = PictureMedium::Screen);
