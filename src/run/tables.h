// The tables of a run, created once from the two capacities: the DoseTable
// (doses and counts) and the RED of each realization. They cost memory only
// where the particle file fills them, so that generous capacities are free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dose/dose_columns.h"
#include "particles/dose_table.h"
#include "run/settings.h"

struct Tables {
  DoseTable doseTable;
  float* redList = nullptr;  // RED of realization r at index r - 1

  Tables() = default;
  Tables(const Tables&) = delete;
  Tables& operator=(const Tables&) = delete;
  ~Tables();
};

// Creates the doses, the counts, the names and the RED values, in that order,
// with extents max(0, capacity). A table above 2^32 - 1 bytes raises
// TableTooLarge, a refused allocation OutOfMemory, both naming the input file
// whose capacities asked for it; the tables created before it are released
// with `tables`. The particle-name table is given back as soon as it is
// created, since no name is kept (dose_table.h): it is asked for only so
// that capacities fail exactly where they always have.
// A table read without a settings file (particle_sample.h) skips the
// name table (`nameTableAsked` false): its capacities answer to no
// settings file's limits, only to the tables it fills.
void createTables(const RunSettings& settings, const std::string& inputPath, Tables& tables,
                  bool nameTableAsked = true);

// The weights of the DoseTable, of the doses' extents, for a run that reads
// a weight column. Raises as createTables does.
void createWeightTable(const std::string& inputPath, Tables& tables);

// The residence times of the DoseTable, of the doses' extents, for a run
// that reads a time column. Raises as createTables does.
void createTimeTable(const std::string& inputPath, Tables& tables);

// The residence times of `count` realizations from `first`, as columns of
// values beside their weights (the distribution of dose_distribution.h
// ranks any finite floats); none where the table holds no times.
std::vector<DoseColumn> realizationTimes(const DoseTable& table, int32_t first, int32_t count);

// The columns of `count` realizations from `first`, as the engine evaluates
// and describes them: their doses and, where the particles are weighted,
// their weights.
std::vector<DoseColumn> realizationColumns(const DoseTable& table, int32_t first, int32_t count);
