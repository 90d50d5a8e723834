// The histogram of the picture as a table, CSV as every table of uvred is
// (csv.h): for each particle file its bins from its lowest dose to its
// highest, on the very grid the picture draws (the logarithmic one where
// the picture's axis is logarithmic), each with its edges in the picture's
// unit, its particles (and their weight, for weighted particles), its
// fraction of the file's particles (or weight) and the cumulative fraction
// up to its upper edge. Edges are doubles, fractions doubles, in shortest
// round-trip form. Nothing here fails.
#pragma once

#include <string>
#include <vector>

#include "output/dose_picture.h"

// The header's names and line; `weighted` adds the column of each bin's
// weight.
std::vector<std::string> histogramHeaderFields(bool weighted);
std::string histogramHeader(bool weighted);

// Every file's rows, as fields and as records with CR LF each.
std::vector<std::vector<std::string>> histogramFields(const DosePicture& picture, bool weighted);
std::string histogramRecords(const DosePicture& picture, bool weighted);
