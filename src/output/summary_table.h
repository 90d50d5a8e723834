// The summary table of a batch: CSV (csv.h) with a header line and one row
// per settings file, in the order run. Each row is written with one write
// the moment its run has ended, so that an interrupt keeps the rows of the
// runs that finished.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/output_file.h"
#include "output/red_figures.h"

using SummaryTable = OutputFile;

struct SummaryRow {
  std::string settings;  // as given on the command line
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
  bool redBias = false;  // red_bias, of a batch with --bias-against
};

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

// Opens the table as an OutputFile (output_file.h): "-" is standard output;
// any other name a file opened for writing, created when absent and not yet
// emptied, so that the caller can first make sure it is no file that must
// be kept. Raises FatalError with openFailure's kinds (fatal_error.h),
// naming the file's full path.
SummaryTable openSummaryTable(const std::string& name);

// Empties a regular file and writes the header line (on standard output,
// a device or a pipe only the header). Raises FatalError WriteFailure
// naming the table.
void startSummaryTable(SummaryTable& table, SummaryColumns columns = {});

// Writes the row's record at once. Raises FatalError WriteFailure.
void writeSummaryRow(SummaryTable& table, const SummaryRow& row, SummaryColumns columns = {});

// Closes the file (standard output stays open). Raises FatalError
// WriteFailure when the close reports that what was written may be lost.
void closeSummaryTable(SummaryTable& table);
