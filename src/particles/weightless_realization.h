// A realization whose every particle weighs 0 has no weighted mean (0 / 0):
// its figures would end in the math stop's "log10: DOMAIN error", which
// names no realization and no line. It is refused once the file is read,
// naming the realization and the line of its first record, which a second
// reading of the file finds: the table keeps no lines, and the readers pay
// nothing for a check that only a failure needs.
#pragma once

#include <string>

#include "particles/column_reader.h"
#include "particles/dose_table.h"

// For a table read with weights, from the particle file of that name (full
// path `path`) by `reading`: raises FatalError ValueConversionError naming
// the file, at the line of the first record of the first realization whose
// weights are all 0. A file that cannot be read again (a pipe, a FIFO) has
// the record's place among its records named instead. Nothing for a table
// without weights or whose every realization weighs something; raises what
// reading the file again raises.
void refuseWeightlessRealizations(const DoseTable& table, const std::string& name,
                                  const std::string& path, const ColumnReading& reading);
