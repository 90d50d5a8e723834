#include "run/kept_read.h"

#include <utility>

ParticleRead particleReadOf(const os::FileState& file, const DoseTable& table,
                            const ColumnReading* columns) {
  ParticleRead read;
  read.file = file;
  read.byColumns = columns != nullptr;
  read.columns = columns != nullptr ? *columns : ColumnReading{};
  read.particleSlots = table.particleSlots;
  read.realizationSlots = table.realizationSlots;
  return read;
}
bool takeKeptRead(KeptRead& kept, const ParticleRead& read, DoseTable& table,
                  RealizationProgress& progress, Warnings& warnings) {
  if (!kept.tables || !(kept.read == read)) return false;
  std::swap(table, kept.tables->doseTable);
  kept.tables.reset();
  warnings = std::move(kept.warnings);
  // As the reader reports: every realization in order, the last one as the
  // one the end of the file closed, after the bytes of the whole file.
  progress.particleBytesRead(read.file.size);
  for (int32_t r = 1; r <= table.realizations; ++r)
    progress.realizationClosed(r, countOf(table, r), r == table.realizations);
  return true;
}

void keepRead(KeptRead& kept, const ParticleRead& read, Tables& tables, const Warnings& warnings) {
  kept.tables = std::make_unique<Tables>();
  kept.warnings = warnings;
  std::swap(kept.tables->doseTable, tables.doseTable);
  kept.read = read;
}
