// The report file: a header line, one line per realization and, with two or
// more realizations, the summary block. Every line goes to the file with CR LF
// the moment it is complete. The file is opened without emptying it, so that
// a run that fails before its first line leaves an earlier report as it was;
// after the header line the file is cut at the writing position, once.
#pragma once

#include <cstdint>
#include <string>

#include "dose/model_code.h"
#include "dose/realization_result.h"
#include "dose/statistics.h"

struct ReportFile {
  int fd = -1;
  std::string path;      // full path, for diagnostics
  int writeRefused = 0;  // the errno that refused writing; the file is then open for reading only
  bool headerWritten = false;
};

// Opens (or creates) the report file of the given name (blanks around it
// dropped), for
// reading only where writing is refused. Raises FatalError with the kinds of
// openFailure (fatal_error.h) for a file that cannot be opened at all.
ReportFile openReportFile(const std::string& name);

// Each writes its lines at once; a line that cannot be written, or the cut
// after the header, raises FatalError WriteFailure naming the report file
// (for one opened for reading only: that it is read-only, or why else it
// may not be written).
void writeReportHeader(ReportFile& report);
void writeRealizationLine(ReportFile& report, const RealizationResult& result);
void writeSummaryBlock(ReportFile& report, const RunSummary& summary, ModelCode modelCode);
