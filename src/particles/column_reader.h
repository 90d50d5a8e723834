// Reads a sample file in the solver's own layout (column_header.h,
// column_record.h) into the DoseTable: the dose from the column chosen by
// name or number, each particle's weight from another where one is chosen,
// and the realizations split by one of three rules. A plain options record
// and a plain function, so that any front end (the command line, a module)
// can read a file this way.
//
// A large regular file is read on several threads as the default layout is
// (parallel/parallel_reader.h); whatever the threads, the table, the progress calls
// and any failure are those of reading it record by record.
#pragma once

#include <cstdint>
#include <string>

#include "input/line_source.h"
#include "particles/column_header.h"
#include "particles/column_record.h"
#include "particles/column_split.h"
#include "particles/dose_table.h"
#include "particles/particle_file_reader.h"
#include "particles/realization_progress.h"
#include "particles/record_state.h"

// The split rule (column_split.h): position, as the default reading splits;
// name, as an appended run starts again at its injection's first particle;
// or every splitCount records.
struct ColumnReading {
  std::string dose;    // a column's name (case-insensitive) or number from 1
  std::string weight;  // the same, or "" when every particle weighs 1
  std::string time;    // the same, or "" when no residence time is read
  SplitRule split = SplitRule::Position;
  int32_t splitCount = 0;  // for SplitRule::Count, at least 1
};

// "position", "name" or "count:N" (N from 1 to 2^31 - 1) into the reading;
// false for anything else.
bool parseSplitRule(const std::string& text, ColumnReading& reading);

// The rule as parseSplitRule takes it.
std::string splitRuleText(const ColumnReading& reading);

// The columns chosen, resolved in the file's header. Raises FatalError
// UnknownColumn naming the file by `path` and listing its columns, for a
// column the header lacks.
ColumnFormat columnFormatOf(const ColumnHeader& header, const ColumnReading& reading,
                            const std::string& path);

// Reads the file from a fresh source to its end into the table and sets
// table.realizations (at least 1); with a weight column the table's
// weights must be there. Progress as readParticleFile reports it. Raises
// FatalError EndOfFileDuringRead for the header (readColumnHeader),
// ValueSyntaxError for a header and a file that give no count of columns;
// UnknownColumn before any record is read; ValueConversionError for a dose
// or a weight that cannot be;
// ValueSyntaxError and ValueConversionError for a record that is not one
// (reader_diagnostics.h), at its line and column; ReadFailure; what the
// progress raises; TableTooSmall as readParticleFile does.
void readColumnFile(LineSource& source, DoseTable& table, RealizationProgress& progress,
                    const ColumnReading& reading, const ParallelReading& parallel = {});

// The same, from a source whose header readColumnHeader has just read;
// `state` starts fresh.
void readColumnRecordsAfter(const ColumnHeader& header, LineSource& source, DoseTable& table,
                            RealizationProgress& progress, const ColumnReading& reading,
                            const ParallelReading& parallel, RecordState& state);
