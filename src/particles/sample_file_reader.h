// Which reader a particle file gets, behind the one entry point that every
// face calls (the dialogue, the batch, Python): the default layout, each
// record's 14th number its dose, or the solver's own layout by the columns
// chosen. Both take the header from readColumnHeader. What a reading meets
// that may make a figure other than the user meant, without stopping it,
// comes back as warnings:
// - the default reading of a file whose header names its columns
//   (namesColumns), where they are not 14 or the 14th is not named a dose;
// - record lines that hold a further record, which is not read;
// - records whose statement read its texts from the next line, whose own
//   record is then not read;
// - doses that cannot be, where the reading takes them as written;
// - bytes after the 0x1A end mark, which are not read.
#pragma once

#include "base/warning.h"
#include "input/line_source.h"
#include "particles/column_header.h"
#include "particles/column_reader.h"
#include "particles/dose_table.h"
#include "particles/particle_file_reader.h"
#include "particles/realization_progress.h"

struct SampleFileReading {
  const ColumnReading* columns = nullptr;  // none: the default layout
  ImpossibleDoses doses = ImpossibleDoses::Refused;
  NamelessRecords nameless = NamelessRecords::Whole;
  // A file without a record is refused, instead of giving one realization
  // of no particles (which the dialogue meets as its math stop).
  bool recordsRequired = false;
  ParallelReading parallel;
};

// Reads the file from a fresh source to its end into the table, as
// readParticleFile or readColumnFile does, and raises what they raise;
// where the default reading fails on a value of a file whose header names
// its columns otherwise, its reason adds the advice of the warning. Where
// the reading requires records, raises EndOfFileDuringRead for a file that
// holds none. Appends the reading's warnings and returns the header.
ColumnHeader readSampleFile(LineSource& source, DoseTable& table, RealizationProgress& progress,
                            const SampleFileReading& reading, Warnings& warnings);

// The advice for a header that shows the default reading's dose is not its
// dose, "" where it does not (or does not name its columns).
std::string defaultDoseAdvice(const ColumnHeader& header);
