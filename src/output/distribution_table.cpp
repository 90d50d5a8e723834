#include "output/distribution_table.h"

#include "output/csv.h"

namespace {

// A stored dose keeps its float form in the file's own unit; in the other
// it is the double quotient or product of the conversion by 10.
std::string doseText(float dose, DoseUnit unit, DoseUnit stored) {
  if (unit == stored) return shortestReal(dose);
  return shortestReal(inUnit(dose, unit, stored));
}

}  // namespace

std::vector<std::string> distributionHeaderFields(bool study) {
  std::vector<std::string> fields = {
      "settings", "realization", "particles", "dose_min",  "dose_p05", "dose_p10",   "dose_p50",
      "dose_p90", "dose_p95",    "dose_max",  "dose_mean", "red",      "red_to_mean"};
  if (study) fields.insert(fields.begin() + 1, {"organism", "particle_file"});
  return fields;
}

std::string distributionHeader(bool study) { return csvRecord(distributionHeaderFields(study)); }

std::vector<std::string> distributionFields(const std::string& settings,
                                            const std::string& realization,
                                            const DoseDistribution& row, DoseUnit unit, float red,
                                            DoseUnit stored) {
  const bool empty = row.particles <= 0;
  const auto dose = [&](float value) {
    return empty ? std::string() : doseText(value, unit, stored);
  };
  return {settings,
          realization,
          std::to_string(row.particles),
          dose(row.min),
          dose(row.p05),
          dose(row.p10),
          dose(row.p50),
          dose(row.p90),
          dose(row.p95),
          dose(row.max),
          empty ? "" : shortestReal(row.mean),
          shortestReal(red),
          empty ? "" : shortestReal(static_cast<double>(red) / row.mean)};
}

std::string distributionRecord(const std::string& settings, const std::string& realization,
                               const DoseDistribution& row, DoseUnit unit, float red,
                               DoseUnit stored) {
  return csvRecord(distributionFields(settings, realization, row, unit, red, stored));
}
