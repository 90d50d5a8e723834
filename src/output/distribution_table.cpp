#include "output/distribution_table.h"

#include "output/csv.h"

namespace {

// A single in either unit, in as many digits as it needs: the stored dose
// 184.64 shows as 18.464 in mJ/cm^2, not as the 17 digits of its double
// quotient, which claim a precision the particle file never had.
std::string doseText(float stored, DoseUnit unit) {
  return shortestReal(distributionDose(stored, unit));
}

}  // namespace

std::vector<std::string> distributionHeaderFields() {
  return {"settings", "realization", "particles", "dose_min",  "dose_p05", "dose_p10",   "dose_p50",
          "dose_p90", "dose_p95",    "dose_max",  "dose_mean", "red",      "red_to_mean"};
}

std::string distributionHeader() { return csvRecord(distributionHeaderFields()); }

std::vector<std::string> distributionFields(const std::string& settings,
                                            const std::string& realization,
                                            const DoseDistribution& row, DoseUnit unit, float red) {
  const bool empty = row.particles <= 0;
  const auto dose = [&](float stored) { return empty ? std::string() : doseText(stored, unit); };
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
                               const DoseDistribution& row, DoseUnit unit, float red) {
  return csvRecord(distributionFields(settings, realization, row, unit, red));
}
