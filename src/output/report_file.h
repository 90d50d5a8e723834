// The report file: a header line, one line per realization and, with two or
// more realizations, the summary block, every line ending in CR LF. The
// report is opened (or created) where the run opens it, without emptying
// it, so that a name that cannot be a report is refused then, and a report
// that may not be written when its first line is. The lines go, each the
// moment it is complete, to a new file beside the report (output_file.h),
// which finishReport renames over it as the run ends, after the math stop
// too with the lines written before it: the report holds either its
// earlier content or this run's lines, whole, never a mix and never a part
// that a full disk or an interrupt cut short. A report that is a device or
// a pipe gets its lines straight.
#pragma once

#include <cstdint>
#include <string>

#include "dose/model_code.h"
#include "dose/realization_result.h"
#include "dose/statistics.h"
#include "output/output_file.h"

struct ReportFile {
  int fd = -1;           // the report as opened
  std::string name;      // as opened: trimmed
  std::string path;      // full path, for diagnostics
  int writeRefused = 0;  // the errno that refused writing; the file is then open for reading only
  bool created = false;  // the open created it
  // The file the open created, where the name's links lead: a link to a
  // report not there yet stays when that file goes again.
  std::string createdName;
  // A file the open created goes again when the run fails (abandonReport)
  // or is interrupted; otherwise it stays, empty.
  bool leaveNoNewFile = false;
  int removalTicket = -1;  // of the created file, for an interrupt
  bool headerWritten = false;
  bool straight = false;  // a device or a pipe: the lines go to fd itself
  OutputFile lines;       // otherwise the new report beside it, from the header on
};

// Opens (or creates) the report file of the given name (blanks around it
// dropped), for reading only where writing is refused. Raises FatalError
// with the kinds of openFailure (fatal_error.h) for a file that cannot be
// opened at all.
ReportFile openReportFile(const std::string& name, bool leaveNoNewFile = false);

// Each writes its lines at once; a line that cannot be written, or a new
// report that cannot be made beside the report, raises FatalError
// WriteFailure naming the report file (for one opened for reading only:
// that it is read-only, or why else it may not be written).
void writeReportHeader(ReportFile& report);
void writeRealizationLine(ReportFile& report, const RealizationResult& result);
void writeSummaryBlock(ReportFile& report, const RunSummary& summary, ModelCode modelCode);

// Puts this run's lines in place as the report (nothing where no line was
// written), and forgets a file the open created. Raises FatalError
// WriteFailure naming the report file, with the report as it was where the
// lines could not be put in place.
void finishReport(ReportFile& report);

// Takes away the lines of a run that ends without its report, and a file
// that the open created where the report says so, leaving the report as it
// was. Never raises.
void abandonReport(ReportFile& report);
