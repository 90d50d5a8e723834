// Reads the solver's particle sample file into the DoseTable in one pass:
// two header lines, then one record per line, each a two-character lead and
// one free-form statement of 13 reals, the dose, a short text and the name.
// The first record's position is the reference position; every later record
// at exactly that position closes the current realization and opens the next
// one. Each completed realization is reported to the RealizationProgress.
#pragma once

#include <cstdint>

#include "input/dose_table.h"
#include "input/line_source.h"
#include "input/realization_progress.h"

// The fixed-width read of a record's lead: takes the next line and leaves the
// read position after its first two characters, for the record's statement
// to go on from. False at the end of the input, the particle file's only end.
bool readFixedField(LineSource& source);

// Reads the file to its end into the table and sets table.realizations (at
// least 1). Raises FatalError EndOfFileDuringRead (fewer than two header
// lines, a record cut short by the end of the file), EndOfLineDuringRead (a
// data line of fewer than two characters), ValueSyntaxError and
// ValueConversionError (a value that cannot be read), ReadFailure; and, once
// the whole file has been read (the surplus into scratch, never outside the
// table), TableTooSmall when it needs more slots or realizations than the
// table holds, saying which capacity this file needs.
void readParticleFile(LineSource& source, DoseTable& table, RealizationProgress& progress);
