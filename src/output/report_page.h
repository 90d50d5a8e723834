// The report page of a batch: one self-contained HTML document to hand in
// with a validation study. It needs nothing outside itself (no script, no
// style sheet, font or image of its own file, and a content security policy
// that lets the browser load nothing else either). It is written for a
// reviewer: headings in words with their units, figures to five
// significant digits (the 95% half-width to two), every run's organism and
// model as an equation with A and B in their units and the dose unit read,
// the picture inline, each version of each particle file read with its
// size, modification time, record count, SHA-256 and how to check it, the
// version, the command line, the time the page was made and each warning
// the batch gave; the RED, sensitivity and bias of the runs on each
// particle file, and with --convergence the particle-count precision.
// Every digit is in the CSV tables, not here. Printed on A4
// or Letter it keeps at 9 pt, and a table too wide for the sheet goes on in
// a second block of columns (page_table.h). Nothing here fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dose/bootstrap.h"
#include "dose/convergence.h"
#include "dose/dose_distribution.h"
#include "dose/dose_unit.h"
#include "output/summary_table.h"

struct PageParticleFile {
  std::string name;     // as the settings name it
  std::string path;     // full path
  long long size = -1;  // bytes; -1 unknown
  bool modifiedKnown = false;
  long long modified = 0;         // seconds since 1970-01-01 00:00 UTC
  int64_t records = 0;            // the particle records read
  std::string sha256;             // 64 hexadecimal digits; "" for a file that is not a regular file
  std::vector<std::string> runs;  // the settings files of the runs that read this version
};

// A row of a run's dose distribution, as the distribution table has it.
struct PageDistributionRow {
  std::string run;           // the settings file, or the organism of a study
  std::string particleFile;  // as the settings name it
  std::string realization;   // "1" to "n", then "all"
  DoseDistribution doses;    // the stored doses; their mean in redUnit
  float red = 0.0f;
  DoseUnit redUnit{};
  DoseUnit stored = DoseUnit::JoulePerSquareMetre;  // the particle file's unit
  std::vector<double> fractionsBelow;               // below each dose of --below (NaN: none)
};

// A completed run's subsample series, in its RED's unit (convergence.h).
struct PageConvergence {
  std::string run;
  DoseUnit redUnit{};
  Convergence convergence;
  std::optional<BootstrapInterval> bootstrap;
};

struct ReportPage {
  std::string version;      // "uvred 1.0"
  std::string commandLine;  // as commandLineText gives it
  long long madeAt = 0;     // seconds since 1970-01-01 00:00 UTC
  // The picture drawn for the sheet (dose_picture.h): its parts' <svg>
  // elements, or a whole document, whose XML declaration is left out.
  std::string pictureSvg;
  // The unit of every dose and RED the page shows: the picture's, so that
  // the two agree; a run in the other unit is converted and the page says
  // so.
  DoseUnit unit = DoseUnit::MilliJoulePerSquareCentimetre;
  // A row a settings file (or an organism on a particle file), shown in the
  // summary, with its model, with its settings, and by particle file with
  // the RED, its sensitivity and (with red_bias) its bias.
  std::vector<SummaryRow> runs;
  // The columns asked for: the reading's, a study's organisms and dose
  // units, red_bias (summary_table.h).
  SummaryColumns columns;
  std::vector<double> below;  // the doses of --below, in mJ/cm^2
  std::vector<PageDistributionRow> distribution;
  std::string distributionNote;  // what the page's distribution table leaves out, if anything
  std::vector<PageParticleFile> files;
  // With --convergence (`convergence` set): each completed run's series and
  // its count of the particles needed, said plainly.
  bool convergence = false;
  bool bootstrap = false;  // with --bootstrap: its interval beside the run's row
  std::vector<PageConvergence> convergences;
  std::vector<std::string> particlesNeeded;
  std::vector<std::string> warnings;  // one line each, without its line end
};

// The whole document, UTF-8, each line ending in LF. The time it was made
// stands alone on the line that begins `<p class="made">`, so that two
// pages can be compared without it.
std::string reportPageHtml(const ReportPage& page);

// The program and its arguments as a POSIX shell would take them back: an
// argument holding anything but letters, digits and -_./=:,+@% in single
// quotes.
std::string commandLineText(const std::string& program, const std::vector<std::string>& arguments);

// "2026-12-21 19:28:06 UTC" for seconds since 1970-01-01 00:00 UTC.
std::string utcTimeText(long long seconds);
