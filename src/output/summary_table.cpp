/*
 * Builds the header and rows of a batch's summary table and writes them through an output file.
 * Header and row are each put together as a list of fields by the same sequence of appends and
 * insertions, steered by the same column switches, and then joined into a CSV record. A table is
 * opened, given its header once, then its rows, and closed at the end; the header and every row
 * need the same switches, or values land under the wrong names.
 */
#include "output/summary_table.h"

#include <cstddef>
#include <string_view>

#include "dose/red_bias.h"
#include "output/csv.h"

namespace {

// Where the unit stands among the fields before the study's columns.
constexpr std::ptrdiff_t unitField = 6;

}  // namespace

std::vector<std::string> summaryHeaderFields(SummaryColumns columns) {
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
                                     "sensitivity"};
  if (columns.redBias) fields.emplace_back("red_bias");
  fields.emplace_back("status");
  // The later position goes first: dose_unit enters at 7, right after unit at 6, and only then
  // organism at 1. The other way round, organism would push unit to 7 and dose_unit would land
  // before it.
  if (columns.study) {
    fields.insert(fields.begin() + unitField + 1, "dose_unit");
    fields.insert(fields.begin() + 1, "organism");
  }
  if (columns.reading) fields.insert(fields.end(), {"dose_column", "weight_column", "split"});
  return fields;
}

std::optional<float> sensitivityOfRow(const SummaryRow& row) {
  if (!row.figures) return std::nullopt;
  return sensitivityOf(meanRedOf(*row.figures), row.modelCode, row.coefficientA, row.coefficientB);
}

std::string summaryHeader(SummaryColumns columns) {
  return csvRecord(summaryHeaderFields(columns));
}

std::vector<std::string> summaryFields(const SummaryRow& row, SummaryColumns columns) {
  std::string model, a, b, unit;
  // Until the settings are read, the row holds only default numbers; leaving these texts empty
  // keeps a coefficient of 0 from looking like one that was given.
  if (row.settingsRead) {
    model = std::to_string(static_cast<int32_t>(row.modelCode));
    a = shortestReal(row.coefficientA);
    b = shortestReal(row.coefficientB);
    unit = redUnitText(row.modelCode);
  }
  std::string realizations, particles, minimum, maximum, mean, sd, se, t, halfWidth, sensitivity;
  if (const auto& figures = row.figures) {
    realizations = std::to_string(figures->realizations);
    particles = std::to_string(figures->particles);
    minimum = std::to_string(figures->minParticles);
    maximum = std::to_string(figures->maxParticles);
    // With one realization there is no summary: mean_red takes that run's RED, while sd_red,
    // se_red, t and ci95 stay empty.
    if (const auto& summary = figures->summary) {
      mean = shortestReal(summary->meanRed);
      sd = shortestReal(summary->standardDeviation);
      se = shortestReal(summary->standardError);
      t = shortestReal(summary->tValue);
      halfWidth = shortestReal(summary->halfWidth);
    } else {
      mean = shortestReal(figures->firstRed);
    }
    if (const std::optional<float> perLog = sensitivityOfRow(row))
      sensitivity = shortestReal(*perLog);
  }
  // Names filled for a run whose settings were not all read are not shown.
  const std::string particleFile = row.settingsRead ? row.particleFile : "";
  const std::string reportFile = row.settingsRead ? row.reportFile : "";
  std::vector<std::string> fields = {
      row.settings, particleFile, reportFile, model, a,  b, unit,      realizations, particles,
      minimum,      maximum,      mean,       sd,    se, t, halfWidth, sensitivity};
  // A missing bias still adds an empty field, so that status and what follows keep their columns.
  if (columns.redBias) fields.push_back(row.redBias ? shortestReal(*row.redBias) : "");
  fields.push_back(row.status);
  // Same order of insertion as in summaryHeaderFields, for the same reason; a change to one must
  // be made in both.
  if (columns.study) {
    fields.insert(fields.begin() + unitField + 1, row.doseUnit);
    fields.insert(fields.begin() + 1, row.organism.empty() ? row.settings : row.organism);
  }
  if (columns.reading) fields.insert(fields.end(), {row.doseColumn, row.weightColumn, row.split});
  return fields;
}

std::string summaryRecord(const SummaryRow& row, SummaryColumns columns) {
  return csvRecord(summaryFields(row, columns));
}

SummaryTable openSummaryTable(const std::string& name) { return openOutputFile(name); }

void startSummaryTable(SummaryTable& table, SummaryColumns columns) {
  writeOutputFile(table, summaryHeader(columns));
}

void writeSummaryRow(SummaryTable& table, const SummaryRow& row, SummaryColumns columns) {
  writeOutputFile(table, summaryRecord(row, columns));
}

void closeSummaryTable(SummaryTable& table) { finishOutputFile(table); }
