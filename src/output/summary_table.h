// The summary table of a batch: CSV (csv.h) with a header line and one row
// per settings file, in the order run. Each row is written with one write
// the moment its run has ended, to the new file beside the table that
// replaces it when the batch closes it (output_file.h): an interrupted or
// failed batch leaves an earlier table as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/output_file.h"
#include "output/red_figures.h"

using SummaryTable = OutputFile;

struct SummaryRow {
  std::string settings;  // as given on the command line; "" for an organism's run
  // The organism of a study (--organisms), or the settings file's name for
  // a settings file's run in a table that names organisms.
  std::string organism;
  std::string doseUnit = "J/m^2";  // what the particle file's doses were read as
  // All seven settings were read: the seven fields after it hold them. A
  // settings file that fails before its end leaves them empty.
  bool settingsRead = false;
  std::string particleFile;  // trimmed, as named in the settings file
  std::string reportFile;
  ModelCode modelCode{};
  float coefficientA = 0.0f;
  float coefficientB = 0.0f;
  int32_t particleCapacity = 0;  // shown on the report page, not in the table
  int32_t realizationCapacity = 0;
  std::optional<RedFigures> figures;  // a run that completed
  std::string status;                 // "ok", or the kind of the failure
  // How the particle file was read, for a table with the reading's columns:
  // the options as given, the split rule empty for the default.
  std::string doseColumn;
  std::string weightColumn;
  std::string split;
  // With --bias-against: the RED over that of its reference run on the same
  // particle file (red_bias.h); none where either has no RED.
  std::optional<float> redBias;
};

// The columns a batch's table has beyond those of every table.
struct SummaryColumns {
  bool reading = false;  // dose_column, weight_column and split, of a batch read by columns
  // organism after settings and dose_unit after unit, of a study
  // (study_results.h says which batches have them)
  bool study = false;
  bool redBias = false;  // red_bias, of a batch with --bias-against
};

// The row's sensitivity (red_bias.h): its mean RED over the log
// inactivation its curve gives it, in mJ/cm^2 per log; none for a run that
// failed or where the curve gives no log inactivation above 0.
std::optional<float> sensitivityOfRow(const SummaryRow& row);

// The header line, CR LF included: the settings, the figures of the report's
// summary block and the sensitivity, [red_bias,] the status, [and the
// columns of the reading, last].
std::string summaryHeader(SummaryColumns columns = {});

// The header's names and a row's fields, as the records hold them (the
// report page shows them as an HTML table).
std::vector<std::string> summaryHeaderFields(SummaryColumns columns = {});
std::vector<std::string> summaryFields(const SummaryRow& row, SummaryColumns columns = {});

// The row's record: every figure in shortest round-trip form; the fields of
// the summary block empty with fewer than two realizations (mean_red is then
// the one RED); every figure empty for a run that failed.
std::string summaryRecord(const SummaryRow& row, SummaryColumns columns = {});

// Opens the table as an OutputFile (output_file.h). Raises FatalError with
// openFailure's kinds (fatal_error.h), naming the file's full path.
SummaryTable openSummaryTable(const std::string& name);

// Writes the header line. Raises FatalError WriteFailure naming the table.
void startSummaryTable(SummaryTable& table, SummaryColumns columns = {});

// Writes the row's record at once. Raises FatalError WriteFailure.
void writeSummaryRow(SummaryTable& table, const SummaryRow& row, SummaryColumns columns = {});

// Puts the table in place (finishOutputFile). Raises FatalError
// WriteFailure.
void closeSummaryTable(SummaryTable& table);
