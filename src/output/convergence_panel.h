// The picture's panel of particle-count precision: for every run that
// carries its subsample series, the 95% half-width in percent of its mean
// RED against the particles per realization, both on logarithmic axes, so
// that the 1/sqrt(n) law is a straight line of slope -1/2. The report's
// half-width at each size is a circle, the delta method's a square; the
// law fitted to the circles runs dashed on to the particles the precision
// asked for needs, where the grey line of that precision meets it. One line
// of text per run below the panel says the count. Nothing here fails.
#pragma once

#include <string>
#include <vector>

#include "output/dose_picture.h"
#include "output/svg_canvas.h"

struct PanelRunStyle {
  std::string tag;  // R1, ...
  const char* colour = "";
  const char* dash = "";
};

// Whether any run carries a series to draw.
bool hasConvergencePanel(const DosePicture& picture);

// Draws the panel between plotLeft and plotRight from `top` down, with the
// runs' styles (one per run, in order), its marks and lines added to the
// layout, its texts in lines that end at textRight at the latest; returns
// the y below its last line of text.
double drawConvergencePanel(Svg& svg, PictureLayout& layout, const DosePicture& picture,
                            const std::vector<PanelRunStyle>& styles, double plotLeft,
                            double plotRight, double top, double textRight = unlimitedWidth);
