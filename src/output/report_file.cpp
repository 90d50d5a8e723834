/*
 * Renders a run's results into fixed text layouts and gets them to the report's name as one whole.
 * openReportFile opens the file and records in ReportFile what later calls depend on: whether
 * writing was refused, and whether the open created the file. The first line written, whichever
 * function writes it, settles in startLines where the lines go, and the later ones follow that
 * choice. A run then ends in finishReport, which puts the lines in place, or in abandonReport,
 * which drops them.
 */
#include "output/report_file.h"

#include <cerrno>
#include <optional>
#include <string>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/interrupts.h"
#include "base/os.h"
#include "output/field_formatter.h"

namespace {

constexpr FormatItem headerItems[] = {literal("Realization"),
                                      literal(", "),
                                      literal("Particles"),
                                      literal(", "),
                                      literal("log_Inactivation(log(No/N))"),
                                      literal(", "),
                                      literal("RED")};

// The four fields take the values in the order writeRealizationLine passes them, which is also the
// order of the header's names.
constexpr FormatItem realizationItems[] = {
    integerField(5),      literal(", "), integerField(6),     literal(", "),
    exponentField(12, 4), literal(", "), exponentField(12, 4)};

// Each lineBreak ends a line, so this makes three lines. The block is split into several formats
// because the mean line in its middle depends on the model's unit.
constexpr FormatItem countAndTItems[] = {
    literal("-----------------------------------------------------------"),
    lineBreak(),
    literal("Number of realizations = "),
    integerField(5),
    lineBreak(),
    literal("t-value = "),
    fixedField(6, 3)};

constexpr FormatItem meanQuadraticItems[] = {literal("Mean RED = "), exponentField(12, 4),
                                             literal(" mJ/cm^2")};
constexpr FormatItem meanLinearItems[] = {literal("Mean RED = "), exponentField(12, 4),
                                          literal(" J/m^2")};

constexpr FormatItem spreadItems[] = {literal("Standard Deviation of RED = "),
                                      exponentField(12, 4),
                                      lineBreak(),
                                      literal("Standard Error of RED = "),
                                      exponentField(12, 4),
                                      lineBreak(),
                                      literal("95% confidence interval (plus/minus) = "),
                                      exponentField(12, 4)};

[[noreturn]] void writeFailed(const ReportFile& report, int error) {
  // A file opened for reading only fails its first write with EBADF, which
  // would tell the user nothing; say why it could not be opened for writing.
  std::string reason = os::errorText(error);
  // A refusal recorded at the open outweighs the error passed in, so the EBADF that startLines
  // hands over is not what the user reads.
  if (const int refused = report.writeRefused; refused != 0) {
    reason = refused == EACCES || refused == EPERM || refused == EROFS
                 ? "the file is read-only"
                 : std::string("the file may not be written: ") + os::errorText(refused);
  }
  throw FatalError{FailureKind::WriteFailure, report.path, reason};
}

// The header is the first line of the run: the new report starts here, so
// that a run that fails before leaves the report as it was.
void startLines(ReportFile& report) {
  if (report.writeRefused != 0) writeFailed(report, EBADF);
  // Set before the new file is opened, so the choice of destination is made once for a report.
  report.headerWritten = true;
  // A negative size marks what has no size to speak of, a device or a pipe; no file beside it
  // could be renamed over that.
  report.straight = os::fileSize(report.fd) < 0;
  if (report.straight) return;
  try {
    report.lines = openOutputBeside(report.name, report.path);
  } catch (const FatalError& error) {
    // openOutputBeside raises the kinds of a failed open; here the failure is one of writing the
    // report, so it is raised again as WriteFailure with the first reason kept.
    throw FatalError{FailureKind::WriteFailure, report.path,
                     "a new report cannot be made beside it: " + error.reason};
  }
}

void writeLines(ReportFile& report, const LineFormat& format,
                std::initializer_list<FormatValue> values) {
  if (!report.headerWritten) startLines(report);
  const int fd = report.straight ? report.fd : report.lines.fd;
  // One format can give several lines; each gets its CR LF and its own write, so a failure part
  // way leaves the lines before it written to the new file or the device.
  for (std::string& line : renderLines(format, values)) {
    line += "\r\n";
    if (int error = os::writeAll(fd, line.data(), line.size()); error < 0)
      writeFailed(report, -error);
  }
}

}  // namespace

ReportFile openReportFile(const std::string& name, bool leaveNoNewFile) {
  ReportFile report;
  report.name = trimmedName(name);
  report.path = fullPathOf(report.name);
  report.leaveNoNewFile = leaveNoNewFile;
  // Interrupts wait from the creation to the registration: one arriving between them would leave
  // an empty file that nothing knows to remove.
  deferInterrupts();
  const int fd = os::openForUpdate(report.name, report.writeRefused, report.created);
  if (fd >= 0 && report.created) {
    (void)os::linkTarget(report.name, report.createdName);
    if (leaveNoNewFile) report.removalTicket = removeOnInterrupt(report.createdName);
  }
  allowInterrupts();
  // Raised after interrupts are allowed again, so that a failed open does not leave them deferred.
  if (fd < 0) throw openFailure(-fd, report.path);
  report.fd = fd;
  return report;
}

void writeReportHeader(ReportFile& report) { writeLines(report, headerItems, {}); }

void writeRealizationLine(ReportFile& report, const RealizationResult& result) {
  writeLines(report, realizationItems,
             {result.realization, result.particleCount, result.logInactivation, result.red});
}

void writeSummaryBlock(ReportFile& report, const RunSummary& summary, ModelCode modelCode) {
  // The spread of the values is written in three steps, seven lines in all with the mean: three,
  // one and three.
  writeLines(report, countAndTItems, {summary.realizations, summary.tValue});
  // A code that is no model has no mean line: its run never gets here, as
  // its first realization already stops.
  if (const std::optional<DoseUnit> unit = redUnitOf(modelCode)) {
    const LineFormat mean = *unit == DoseUnit::MilliJoulePerSquareCentimetre
                                ? LineFormat(meanQuadraticItems)
                                : LineFormat(meanLinearItems);
    writeLines(report, mean, {summary.meanRed});
  }
  writeLines(report, spreadItems,
             {summary.standardDeviation, summary.standardError, summary.halfWidth});
}

void finishReport(ReportFile& report) {
  // Empty where no line was written and where the lines went straight to the device; neither
  // leaves anything to rename.
  if (report.lines.temporary.empty()) return;
  // Nothing was written through the report as opened; Windows renames
  // nothing over a file that is open.
  (void)os::closeFile(report.fd);
  report.fd = -1;
  // The rename and the forgetting of the created file are one step for an interrupt. Otherwise one
  // arriving between them would still hold the ticket to remove that name, which by then is the
  // finished report.
  deferInterrupts();
  try {
    finishOutputFile(report.lines);
  } catch (...) {
    // The deferral has to be undone on this path too, before the error goes on to the caller.
    allowInterrupts();
    throw;
  }
  forgetOnInterrupt(report.removalTicket);
  report.removalTicket = -1;
  report.created = false;
  allowInterrupts();
}

void abandonReport(ReportFile& report) {
  // The new file goes first and in each case; the rest concerns the empty file that the open may
  // have created under the report's name.
  abandonOutputFile(report.lines);
  if (!report.created || !report.leaveNoNewFile || report.fd < 0) return;
  // Only the file the open created, still empty: whatever took its name
  // since is someone else's.
  const bool ours =
      os::sameFile(os::identityOf(report.createdName), os::identityOfOpen(report.fd)) &&
      os::fileSize(report.fd) == 0;
  (void)os::closeFile(report.fd);
  report.fd = -1;
  deferInterrupts();
  if (ours) os::removeFile(report.createdName);
  forgetOnInterrupt(report.removalTicket);
  allowInterrupts();
  report.removalTicket = -1;
  report.created = false;
}
