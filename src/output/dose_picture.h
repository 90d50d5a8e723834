// The picture of a batch, one self-contained SVG 1.1 document written by
// hand (no script, no external font or image, generic font families): on
// top the histogram of the particle doses of every particle file, with the
// cumulative fraction on a right-hand axis, each run's mean RED as a line
// over its 95% band and each file's mean dose; below, each run's RED by
// realization with its mean and band. Doses and REDs are drawn in one unit,
// the first run's; a run in the other unit is converted (1 mJ/cm^2 =
// 10 J/m^2) and the axis titles say so. Colours are the Okabe-Ito palette,
// which readers with any common colour-vision deficiency tell apart: cool
// colours for the particle files, warm ones for the runs. Nothing here fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dose/dose_histogram.h"
#include "dose/dose_unit.h"

struct PictureFile {
  std::string name;       // the particle file as its settings name it
  int64_t particles = 0;
  double meanDose = 0.0;  // in the picture's unit
  // The total weight of its particles where they are weighted: the
  // histogram then shows each bin's fraction of it. 0 for unweighted ones.
  double weight = 0.0;
};

struct PictureRun {
  std::string settings;  // the settings file's name
  std::size_t file = 0;  // its particle file: an index into DosePicture::files
  DoseUnit unit = DoseUnit::JoulePerSquareMetre;  // of its REDs
  std::vector<float> reds;                        // realization 1 first
  float meanRed = 0.0f;                           // with one realization its RED
  std::optional<float> halfWidth;                 // with two or more realizations
};

struct DosePicture {
  DoseUnit unit = DoseUnit::JoulePerSquareMetre;  // of the axes: the first run's
  std::vector<PictureFile> files;
  DoseHistograms histograms;  // the counts of the files, in the order of files
  std::vector<PictureRun> runs;
};

// The whole document, UTF-8. Values that are not finite are left out of the
// drawing, and the legend says so.
std::string dosePictureSvg(const DosePicture& picture);
