/*
 * Builds the header and rows of the residence-time table, first as lists of fields and then as CSV
 * records made from those same lists. The order of names in the header list must match the order
 * of values in the row list, since nothing ties them together but position.
 */
#include "output/residence_table.h"

#include "output/csv.h"

std::vector<std::string> residenceHeaderFields() {
  return {"particle_file", "realization", "particles", "column",   "unit",     "time_min",
          "time_p10",      "time_p50",    "time_p90",  "time_max", "time_mean"};
}

std::string residenceHeader() { return csvRecord(residenceHeaderFields()); }

std::vector<std::string> residenceFields(const std::string& particleFile,
                                         const std::string& realization,
                                         const DoseDistribution& times, const std::string& column,
                                         const std::string& unit) {
  // Without particles the six time fields become empty strings, so that no 0 can pass for a
  // measured time. The count is still written and the row keeps its eleven fields.
  const bool empty = times.particles <= 0;
  const auto time = [&](float value) { return empty ? std::string() : shortestReal(value); };
  return {particleFile,
          realization,
          std::to_string(times.particles),
          column,
          unit,
          time(times.min),
          time(times.p10),
          time(times.p50),
          time(times.p90),
          time(times.max),
          empty ? "" : shortestReal(times.mean)};
}

std::string residenceRecord(const std::string& particleFile, const std::string& realization,
                            const DoseDistribution& times, const std::string& column,
                            const std::string& unit) {
  return csvRecord(residenceFields(particleFile, realization, times, column, unit));
}
