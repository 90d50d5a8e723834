// The histogram of the picture as a table, CSV as every table of uvred is
// (csv.h): for each particle file its bins from its lowest dose to its
// highest, on the very grid the picture draws (the logarithmic one where
// the picture's axis is logarithmic), each with its edges in the picture's
// unit, its particles (and their weight, for weighted particles), its
// fraction of the file's particles (or weight) and the cumulative fraction
// up to its upper edge. Edges are doubles, fractions doubles, in shortest
// round-trip form. Nothing here fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "output/dose_picture.h"

// One bin of one particle file, as the table and the module give it.
struct HistogramRow {
  std::size_t file = 0;  // in DosePicture::files
  int64_t bin = 0;       // from 1
  double low = 0.0;      // its edges, in the picture's unit
  double high = 0.0;
  int64_t particles = 0;
  double weight = 0.0;  // of its particles, where they are weighted; else its particles
  double fraction = 0.0;
  double cumulative = 0.0;
};

// Every file's bins, on the grid the picture draws.
std::vector<HistogramRow> histogramRows(const DosePicture& picture);

// The header's names and line; `weighted` adds the column of each bin's
// weight.
std::vector<std::string> histogramHeaderFields(bool weighted);
std::string histogramHeader(bool weighted);

// Every file's rows, as fields and as records with CR LF each.
std::vector<std::vector<std::string>> histogramFields(const DosePicture& picture, bool weighted);
std::string histogramRecords(const DosePicture& picture, bool weighted);
