// The report page of a batch: one self-contained HTML document to hand in
// with a validation study. It needs nothing outside itself (no script, no
// style sheet, font or image of its own file, and a content security policy
// that lets the browser load nothing else either): the picture inline, the
// summary and the distribution tables as HTML tables with every digit the
// CSV tables hold, each run's settings, each version of each particle file
// read with its size, modification time, record count, SHA-256 and the
// runs that read it, the version and the command line, and each warning
// the batch gave; the RED, sensitivity and bias of the runs on each
// particle file, and with --convergence the particle-count precision. A
// print style sheet sets it on A4 and Letter alike. Nothing here fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

struct PageTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

struct ReportPage {
  std::string version;      // "uvred 1.0"
  std::string commandLine;  // as commandLineText gives it
  std::string pictureSvg;   // the picture's whole document
  // A row a settings file, shown in the summary table with the columns
  // asked for, with the settings of each run, and by particle file with the
  // RED, its sensitivity and (with red_bias) its bias.
  std::vector<SummaryRow> runs;
  // The summary table's columns: the reading's, a study's (organism and
  // dose unit, summary_table.h), red_bias.
  SummaryColumns summaryColumns;
  PageTable distribution;
  std::string distributionNote;  // what the page's distribution table leaves out, if anything
  std::vector<PageParticleFile> files;
  // With --convergence: the convergence table's rows and each run's count
  // of the particles needed, said plainly; no header, no section.
  PageTable convergence;
  std::vector<std::string> particlesNeeded;
  std::vector<std::string> warnings;  // one line each, without its line end
};

// The whole document, UTF-8, each line ending in LF.
std::string reportPageHtml(const ReportPage& page);

// The program and its arguments as a POSIX shell would take them back: an
// argument holding anything but letters, digits and -_./=:,+@% in single
// quotes.
std::string commandLineText(const std::string& program, const std::vector<std::string>& arguments);

// "2026-12-21 19:28:06 UTC" for seconds since 1970-01-01 00:00 UTC.
std::string utcTimeText(long long seconds);
