// Reads the solver's particle sample file into the DoseTable: two header
// lines, then one record per line, each a two-character lead and one
// free-form statement of 13 reals, the dose, a short text and the name.
// The first record's position is the reference position; every later record
// at exactly that position closes the current realization and opens the next
// one. Each completed realization is reported to the RealizationProgress.
//
// A large regular file may be read by several threads at once
// (parallel/parallel_reader.h); whatever the threads, the table, the progress calls
// and any failure are those of reading the file record by record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "input/line_source.h"
#include "particles/dose_table.h"
#include "particles/placed_realizations.h"
#include "particles/realization_progress.h"
#include "particles/record_format.h"
#include "particles/record_state.h"

// How many threads may read the particle file, counting the calling one.
struct ParallelReading {
  int threads = 1;  // 1: record by record on the calling thread alone
  // For tests: where the records are cut into ranges, as offsets from the
  // first byte after the header lines (a range begins with the first line
  // that starts at or after its cut). Given, they are used whatever the
  // file's size, on `threads` threads; empty, the cuts follow from the size
  // and the threads. A pipe or a FIFO is read record by record either way.
  std::vector<int64_t> cuts;
  // For tests: called on the thread that is about to scan a range, with the
  // range's index, so that a test can hold it there.
  std::function<void(std::size_t)> scanning;
  // Where given, each realization whose doses a read on several threads has
  // placed is handed on to it, on those threads, while the read goes on.
  PlacedRealizations* placed = nullptr;
};

// What a dose that cannot be (isDose, dose_table.h) does to a reading:
// refused at its line and column, or read as it is written and counted in
// the reading's state for a warning.
enum class ImpossibleDoses : uint8_t { Refused, ReadAsWritten };

// The fixed-width read of a record's lead: takes the next line and leaves the
// read position after its first two characters, for the record's statement
// to go on from. False at the end of the input, the particle file's only end.
bool readFixedField(LineSource& source);

// Reads the file to its end into the table and sets table.realizations (at
// least 1). The source must be fresh, reading from the file's first byte.
// Progress is reported from the calling thread, in order. Raises FatalError
// EndOfFileDuringRead (fewer than two header lines, a record cut short by the
// end of the file), EndOfLineDuringRead (a data line of fewer than two
// characters), ValueSyntaxError and ValueConversionError (a value that
// cannot be read), ReadFailure; whatever the progress raises, such as
// WriteFailure from a console that cannot be written; and, once the whole
// file has been read (the surplus into scratch, never outside the table),
// TableTooSmall when it needs more slots or realizations than the table
// holds, saying which capacity this file needs. After a failure the table's
// content is unspecified.
// A dose that cannot be is a ValueConversionError at its line and column.
void readParticleFile(LineSource& source, DoseTable& table, RealizationProgress& progress,
                      const ParallelReading& parallel = {});

// The records of the same file, from a source that has just read its two
// header lines, to its end, as readParticleFile reads them, but for the
// lines without a name, read as `nameless` says (record_format.h); `state`
// starts fresh and ends with what the reading met (record_state.h).
void readParticleRecords(LineSource& source, DoseTable& table, RealizationProgress& progress,
                         const ParallelReading& parallel, ImpossibleDoses doses,
                         NamelessRecords nameless, RecordState& state);

// The end of every reading of a particle file, whatever its layout: the
// open realization closed by the file's end (its count, its progress call)
// and the capacities checked. Raises TableTooSmall as readParticleFile
// says, and what the progress raises.
void closeLastRealization(const LineSource& source, DoseTable& table, RealizationProgress& progress,
                          const RecordState& state);
