// The records of a large regular particle file read by several threads at
// once, into the very table, progress and failure that reading them record by
// record gives. The records are cut into ranges (range_lines.h), each read
// once by whichever thread is free: every line as a plain record
// (plain_record.h), its dose kept and whether it lies at the reference
// position noted, up to the range's first line that is not plain. The
// prefix over the ranges (range_prefix.h) gives each range the realization
// and slot of its first record as soon as the ranges before it are read,
// and the range's doses are placed in their slots; a realization whose
// doses are all placed is handed on (ParallelReading::placed), all three
// the tasks of one pool (read_schedule.h). From the first line in file
// order that is not plain (a rare form, a value that fails, an unreadable
// block) the record-by-record reader takes over, so that whatever it
// raises is raised as it would be. The progress is reported in order from the calling
// thread, which reads ranges too, as the scan goes: each realization as
// soon as the ranges from the first to the one that closes it have been
// read, so that the console follows the read as it does record by record.
//
// Memory, besides the table: a block of rangeBlockSize a thread, into which
// its ranges are read a block at a time with positioned reads, so that
// nothing of the file stays resident behind the threads; and the doses
// (and weights) of the ranges read ahead of the prefix until they are
// placed, which the ranges' sizes (range_lines.h) keep to about an eighth
// of the table's filled slots.
#pragma once

#include "input/line_source.h"
#include "particles/column_record.h"
#include "particles/column_split.h"
#include "particles/dose_table.h"
#include "particles/particle_file_reader.h"
#include "particles/realization_progress.h"
#include "particles/record_state.h"

// A thread for every this many bytes of records, at most.
inline constexpr int64_t bytesPerThread = int64_t{8} << 20;

// Reads the records after the header lines, which `source` has just read, if
// the file is a regular one and parallel asks for more than one thread and
// the file has records enough for two (or parallel.cuts are given). True
// when every record has been read and every realization but the last
// reported, the last one left open in `state` as the record-by-record reader
// leaves it; false when that reader is to go on from `source` and `state`:
// at the first record, or after the plain records read here, with what has
// been reported in `state`. Raises whatever the progress raises
// (WriteFailure from a console), once the other threads have stopped.
bool readInParallel(LineSource& source, DoseTable& table, RealizationProgress& progress,
                    const ParallelReading& parallel, NamelessRecords nameless, RecordState& state);

// Lines without a name (plain_record.h) are read here where they are
// whole records, and handed over where the name comes from the next line.
//
// The same for a file in the solver's own layout (column_reader.h), its
// header read and resolved into `format`, its split's reference taken here
// from the first record (into `state` and `split`) when this reads any.
bool readColumnsInParallel(LineSource& source, DoseTable& table, RealizationProgress& progress,
                           const ParallelReading& parallel, const ColumnFormat& format,
                           ColumnSplit& split, RecordState& state);
