// Reads the solver's particle sample file into the DoseTable in one pass:
// two header lines, then one record per line, each a two-character lead and
// one free-form statement of 13 reals, the dose, a short text and the name.
// The first record's position is the reference position; every later record
// at exactly that position closes the current realization and opens the next
// one. A progress line pair goes to the console for every realization.
#pragma once

#include <cstdint>

#include "input/dose_table.h"
#include "input/line_source.h"
#include "run/console.h"

// The fixed-width read of a record's lead: takes the next line and leaves the
// read position after its first two characters, for the record's statement
// to go on from. False at the end of the input, the particle file's only end.
bool readFixedField(LineSource& source);

// Reads the file to its end and returns the number of realizations (at least
// 1). A file that needs more slots or realizations than the table holds is
// read to its end without storing the surplus and then refused with
// TableTooSmall, saying which capacity this file needs.
int32_t readParticleFile(LineSource& source, DoseTable& table, Console& console);
