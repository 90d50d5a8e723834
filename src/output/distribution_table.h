// The dose-distribution table, CSV as every table of uvred is (csv.h): for
// every completed run one row per realization and one row "all" for its
// particles together, each with the nearest-rank percentiles, the extremes
// and the mean of the doses in the unit of the run's RED, the RED as the
// report holds it and its ratio to the mean dose. Values are in their
// shortest round-trip form: the doses as singles (in mJ/cm^2 the single
// nearest a stored dose over 10, dose_unit.h) and the REDs as the floats
// they are, the mean and the ratio as doubles. Nothing here fails; writing
// the records is the caller's.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "dose/dose_distribution.h"
#include "dose/dose_unit.h"

// The names of the columns, in order: the settings file, the realization,
// the particles, the seven doses of shownDosesOf, the mean, the RED and red
// / mean. The Python module names a run's rows by them too.
inline constexpr std::size_t shownDoses = 7;
inline constexpr std::array<const char*, 6 + shownDoses> distributionColumnNames = {
    "settings", "realization", "particles", "dose_min",  "dose_p05", "dose_p10",   "dose_p50",
    "dose_p90", "dose_p95",    "dose_max",  "dose_mean", "red",      "red_to_mean"};

// The doses a row shows, as stored (in the particle file's unit), in the
// order of their columns.
inline std::array<float, shownDoses> shownDosesOf(const DoseDistribution& row) {
  return {row.min, row.p05, row.p10, row.p50, row.p90, row.p95, row.max};
}

// The header line, CR LF included; with `study`, the columns organism and
// particle_file follow settings (study_results.h says which batches have
// them); with doses `below` (mJ/cm^2, --below), a column below_D for each
// ends it, the share of the row's particles (or weight) below D.
std::string distributionHeader(bool study = false, const std::vector<double>& below = {});

// The header's names and a row's fields, as the records hold them; with the
// row's `fractions` below each dose of the header (NaN: none).
std::vector<std::string> distributionHeaderFields(bool study = false,
                                                  const std::vector<double>& below = {});
std::vector<std::string> distributionFields(const std::string& settings,
                                            const std::string& realization,
                                            const DoseDistribution& row, DoseUnit unit, float red,
                                            DoseUnit stored = DoseUnit::JoulePerSquareMetre,
                                            const std::vector<double>& fractions = {});

// One row's record, CR LF included: settings, the realization's number or
// "all", the particles, the seven doses, the mean, the RED and red / mean.
// A row without particles leaves the doses, the mean and the ratio empty.
// The row's doses are in `stored`, the particle file's unit.
std::string distributionRecord(const std::string& settings, const std::string& realization,
                               const DoseDistribution& row, DoseUnit unit, float red,
                               DoseUnit stored = DoseUnit::JoulePerSquareMetre,
                               const std::vector<double>& fractions = {});
