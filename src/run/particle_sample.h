// A particle file read on its own, without a settings file, for callers
// that work on its doses themselves (the Python module): the capacities
// follow from the file, and the doses end up side by side in file order,
// realization after realization, so that the whole file's doses are one
// array. The reading is readParticleFile's, on the threads asked for; the
// figures of each realization are those a run of the same file gives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/warning.h"
#include "dose/dose_distribution.h"
#include "input/line_source.h"
#include "particles/column_reader.h"
#include "particles/dose_table.h"
#include "particles/placed_realizations.h"
#include "particles/realization_progress.h"
#include "run/tables.h"

struct ParticleSample {
  std::string path;      // the particle file's full path
  int64_t fileSize = 0;  // its bytes when it was read
  // doses[starts[r - 1] .. starts[r]) are realization r's (J/m^2), and
  // counts its count.
  std::unique_ptr<Tables> tables;
  std::vector<int64_t> starts;  // realizations + 1 offsets, from 0 to every dose
  // The names of the second header line, between its parentheses, as the
  // solver writes them: "x", "y", ..., "name".
  std::vector<std::string> columns;
  // The reading's warnings (sample_file_reader.h) and those of a
  // suspicious split, in order.
  Warnings warnings;
};

// Reads the particle file of the (trimmed) name with up to `threads`
// threads, reporting through `progress` (whose byte counts may start again
// from 0 once: a first look at the file's start sizes the tables, which a
// file unlike its start has to be read again for). Raises openFailure's
// kinds naming the file's full path, those of readParticleFile (TableTooSmall
// only for a pipe or a FIFO, which can be read once, beyond a million
// particles or 128 realizations), and createTables' TableTooLarge and
// OutOfMemory for a file of more slots than one table may hold; whatever
// the progress raises. With a reading, the file is read as readColumnFile
// reads it, and raises what that raises; with its weight column the
// weights are packed beside the doses, in the same order. A dose that
// cannot be is refused, and so is a file without a record. With `waiting`,
// a pipe or a FIFO is opened and read without waiting in the system, and
// `waiting` is told every inputWaitMilliseconds while it has no input
// (line_source.h). With `placedFor`, each read of the file hands on its
// realizations as they are placed (placed_realizations.h) to what
// placedFor makes for that read's table, before the read starts: a file
// read again is handed on afresh, and what the first read handed on is of
// no use.
using PlacedFor = std::function<PlacedRealizations*(const DoseTable&)>;
void readParticleSample(const std::string& name, int threads, RealizationProgress& progress,
                        ParticleSample& sample, const ColumnReading* reading = nullptr,
                        InputWait* waiting = nullptr, const PlacedFor& placedFor = {});

// The residence times of the realizations, in order, beside their weights,
// when the file was read with a time column; none otherwise.
std::vector<DoseColumn> sampleTimes(const ParticleSample& sample);

// The columns of the realizations, in order, with their weights when the
// file was read with a weight column.
std::vector<DoseColumn> sampleColumns(const ParticleSample& sample);
