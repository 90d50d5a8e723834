/*
 * Builds the header and the rows of the dose table as lists of cells, and as CSV records made from
 * those lists. Header and rows are put together separately, so their order and number of columns
 * must be kept in step by hand, including the optional ones at the end.
 */
#include "output/distribution_table.h"

#include <cmath>

#include "output/csv.h"

namespace {

// A single in either unit, in as many digits as it needs: the stored dose
// 184.64 shows as 18.464 in mJ/cm^2, not as the 17 digits of its double
// quotient, which claim a precision the particle file never had.
std::string doseText(float dose, DoseUnit unit, DoseUnit stored) {
  return shortestReal(distributionDose(dose, unit, stored));
}

}  // namespace

std::vector<std::string> distributionHeaderFields(bool study, const std::vector<double>& below) {
  std::vector<std::string> fields = {distributionColumnNames.begin(),
                                     distributionColumnNames.end()};
  // The two go in right after the settings. distributionFields does not write them, so a study's
  // rows need both cells inserted at the same place.
  if (study) fields.insert(fields.begin() + 1, {"organism", "particle_file"});
  // A dose of 18.5 gives the column "below_18.5".
  for (const double dose : below) fields.push_back("below_" + shortestReal(dose));
  return fields;
}

std::string distributionHeader(bool study, const std::vector<double>& below) {
  return csvRecord(distributionHeaderFields(study, below));
}

std::vector<std::string> distributionFields(const std::string& settings,
                                            const std::string& realization,
                                            const DoseDistribution& row, DoseUnit unit, float red,
                                            DoseUnit stored, const std::vector<double>& fractions) {
  // Without particles there is no dose to show, but the cells are still added, empty, to keep the
  // later columns in place. The RED is written either way.
  const bool empty = row.particles <= 0;
  std::vector<std::string> fields = {settings, realization, std::to_string(row.particles)};
  for (const float dose : shownDosesOf(row))
    fields.push_back(empty ? std::string() : doseText(dose, unit, stored));
  fields.push_back(empty ? "" : shortestReal(row.mean));
  fields.push_back(shortestReal(red));
  fields.push_back(empty ? "" : shortestReal(redToMeanDose(red, row)));
  // The fractions must come in the order and number of the header's `below` doses; NaN stands for
  // no value.
  for (const double fraction : fractions)
    fields.push_back(std::isnan(fraction) ? "" : shortestReal(fraction));
  return fields;
}

std::string distributionRecord(const std::string& settings, const std::string& realization,
                               const DoseDistribution& row, DoseUnit unit, float red,
                               DoseUnit stored, const std::vector<double>& fractions) {
  return csvRecord(distributionFields(settings, realization, row, unit, red, stored, fractions));
}
