#include "output/summary_table.h"

#include <cstddef>
#include <string_view>

#include "output/csv.h"

namespace {

// Where the unit stands among the fields before the study's columns.
constexpr std::ptrdiff_t unitField = 6;

}  // namespace

std::vector<std::string> summaryHeaderFields(bool reading, bool study) {
  std::vector<std::string> fields = {"settings",
                                     "particle_file",
                                     "report_file",
                                     "model",
                                     "A",
                                     "B",
                                     "unit",
                                     "realizations",
                                     "particles",
                                     "min_particles",
                                     "max_particles",
                                     "mean_red",
                                     "sd_red",
                                     "se_red",
                                     "t",
                                     "ci95",
                                     "status"};
  if (study) {
    fields.insert(fields.begin() + unitField + 1, "dose_unit");
    fields.insert(fields.begin() + 1, "organism");
  }
  if (reading) fields.insert(fields.end(), {"dose_column", "weight_column", "split"});
  return fields;
}

std::string summaryHeader(bool reading, bool study) {
  return csvRecord(summaryHeaderFields(reading, study));
}

std::vector<std::string> summaryFields(const SummaryRow& row, bool reading, bool study) {
  std::string model, a, b, unit;
  if (row.settingsRead) {
    model = std::to_string(static_cast<int32_t>(row.modelCode));
    a = shortestReal(row.coefficientA);
    b = shortestReal(row.coefficientB);
    unit = redUnitText(row.modelCode);
  }
  std::string realizations, particles, minimum, maximum, mean, sd, se, t, halfWidth;
  if (const auto& figures = row.figures) {
    realizations = std::to_string(figures->realizations);
    particles = std::to_string(figures->particles);
    minimum = std::to_string(figures->minParticles);
    maximum = std::to_string(figures->maxParticles);
    if (const auto& summary = figures->summary) {
      mean = shortestReal(summary->meanRed);
      sd = shortestReal(summary->standardDeviation);
      se = shortestReal(summary->standardError);
      t = shortestReal(summary->tValue);
      halfWidth = shortestReal(summary->halfWidth);
    } else {
      mean = shortestReal(figures->firstRed);
    }
  }
  // Names filled for a run whose settings were not all read are not shown.
  const std::string particleFile = row.settingsRead ? row.particleFile : "";
  const std::string reportFile = row.settingsRead ? row.reportFile : "";
  std::vector<std::string> fields = {
      row.settings, particleFile, reportFile, model, a,  b, unit,      realizations, particles,
      minimum,      maximum,      mean,       sd,    se, t, halfWidth, row.status};
  if (study) {
    fields.insert(fields.begin() + unitField + 1, row.doseUnit);
    fields.insert(fields.begin() + 1, row.organism.empty() ? row.settings : row.organism);
  }
  if (reading) fields.insert(fields.end(), {row.doseColumn, row.weightColumn, row.split});
  return fields;
}

std::string summaryRecord(const SummaryRow& row, bool reading, bool study) {
  return csvRecord(summaryFields(row, reading, study));
}

SummaryTable openSummaryTable(const std::string& name) { return openOutputFile(name); }

void startSummaryTable(SummaryTable& table, bool reading, bool study) {
  writeOutputFile(table, summaryHeader(reading, study));
}

void writeSummaryRow(SummaryTable& table, const SummaryRow& row, bool reading, bool study) {
  writeOutputFile(table, summaryRecord(row, reading, study));
}

void closeSummaryTable(SummaryTable& table) { finishOutputFile(table); }
