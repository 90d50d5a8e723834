#include "output/distribution_table.h"

#include "output/csv.h"

namespace {

// A stored dose keeps its float form in J/m^2; in mJ/cm^2 it is the double
// quotient of the division by 10.
std::string doseText(float stored, DoseUnit unit) {
  if (unit == DoseUnit::JoulePerSquareMetre) return shortestReal(stored);
  return shortestReal(inUnit(stored, unit));
}

}  // namespace

std::vector<std::string> distributionHeaderFields() {
  return {distributionColumnNames.begin(), distributionColumnNames.end()};
}

std::string distributionHeader() { return csvRecord(distributionHeaderFields()); }

std::vector<std::string> distributionFields(const std::string& settings,
                                            const std::string& realization,
                                            const DoseDistribution& row, DoseUnit unit, float red) {
  const bool empty = row.particles <= 0;
  std::vector<std::string> fields = {settings, realization, std::to_string(row.particles)};
  for (const float dose : shownDosesOf(row))
    fields.push_back(empty ? std::string() : doseText(dose, unit));
  fields.push_back(empty ? "" : shortestReal(row.mean));
  fields.push_back(shortestReal(red));
  fields.push_back(empty ? "" : shortestReal(redToMeanDose(red, row)));
  return fields;
}

std::string distributionRecord(const std::string& settings, const std::string& realization,
                               const DoseDistribution& row, DoseUnit unit, float red) {
  return csvRecord(distributionFields(settings, realization, row, unit, red));
}
