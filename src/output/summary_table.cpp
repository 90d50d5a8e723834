#include "output/summary_table.h"

#include <string_view>

#include "output/csv.h"

std::string summaryHeader() {
  return csvRecord({"settings", "particle_file", "report_file", "model", "A", "B", "unit",
                    "realizations", "particles", "min_particles", "max_particles", "mean_red",
                    "sd_red", "se_red", "t", "ci95", "status"});
}

std::string summaryRecord(const SummaryRow& row) {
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
  const std::string_view particleFile = row.settingsRead ? std::string_view(row.particleFile) : "";
  const std::string_view reportFile = row.settingsRead ? std::string_view(row.reportFile) : "";
  return csvRecord({row.settings, particleFile, reportFile, model, a, b, unit, realizations,
                    particles, minimum, maximum, mean, sd, se, t, halfWidth, row.status});
}

SummaryTable openSummaryTable(const std::string& name) { return openOutputFile(name); }

void startSummaryTable(SummaryTable& table) {
  startOutputFile(table);
  writeOutputFile(table, summaryHeader());
}

void writeSummaryRow(SummaryTable& table, const SummaryRow& row) {
  writeOutputFile(table, summaryRecord(row));
}

void closeSummaryTable(SummaryTable& table) { closeOutputFile(table); }
