// One read of a particle file for every run of a batch that names it: the
// table a run has read is kept after it, and a later run whose read would
// be the same takes it over instead of reading the file again. The same
// read is the same file, unchanged (its identity, size, time of last write
// and time of last status change, which no program can put back, checked
// when the run has opened it), into a table of the same
// extents, so that every byte the run then writes is the one a read of its
// own would have given; a run whose capacities differ reads for itself and
// fails, where they are too small, as it would have. Only a read that
// succeeded is kept: a failed one is read again by the next run, which
// raises the very diagnostic itself. The reading options a run may set are
// part of the read (ParticleRead): a different one is a different read.
//
// Memory: one table, the last one read. A run that reads another file lets
// the kept one go first, so a batch never holds two at once.
#pragma once

#include <cstdint>
#include <memory>

#include "base/os.h"
#include "base/warning.h"
#include "particles/column_reader.h"
#include "particles/realization_progress.h"
#include "run/tables.h"

// What makes two reads of a particle file give the same table.
struct ParticleRead {
  os::FileState file;
  int32_t particleSlots = 0;
  int32_t realizationSlots = 0;
  // The reader's options: the default reading, or by column with its dose
  // column, weight column, time column and split.
  bool byColumns = false;
  ColumnReading columns;
  bool operator==(const ParticleRead& other) const {
    return file == other.file && particleSlots == other.particleSlots &&
           realizationSlots == other.realizationSlots && byColumns == other.byColumns &&
           columns.dose == other.columns.dose && columns.weight == other.columns.weight &&
           columns.time == other.columns.time && columns.split == other.columns.split &&
           columns.splitCount == other.columns.splitCount;
  }
};

struct KeptRead {
  ParticleRead read;
  std::unique_ptr<Tables> tables;  // none when nothing is kept
  Warnings warnings;               // the read's, said again by each run that takes it
};

// The read that the particle file in state `file` would be into `table`,
// whose extents are set, by `columns` (nullptr: the default reading). Only
// a file with a state (particle_file_state.h) is ever kept.
ParticleRead particleReadOf(const os::FileState& file, const DoseTable& table,
                            const ColumnReading* columns = nullptr);
// When the kept read is `read`, moves its table into `table` (the run's own
// empty one, of the same extents, is let go) and reports the file's bytes
// and every realization to `progress` as the read reported them, and sets
// `warnings` to the read's: true. Otherwise false, with nothing moved.
// Raises what the progress raises.
bool takeKeptRead(KeptRead& kept, const ParticleRead& read, DoseTable& table,
                  RealizationProgress& progress, Warnings& warnings);

// Keeps the table a run read to its end by `read` (or took over), for the
// runs after it, in place of the one kept before; the run's dose table is
// left empty, without slots.
void keepRead(KeptRead& kept, const ParticleRead& read, Tables& tables, const Warnings& warnings);
