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

constexpr FormatItem realizationItems[] = {
    integerField(5),      literal(", "), integerField(6),     literal(", "),
    exponentField(12, 4), literal(", "), exponentField(12, 4)};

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
  if (const int refused = report.writeRefused; refused != 0) {
    reason = refused == EACCES || refused == EPERM || refused == EROFS
                 ? "the file is read-only"
                 : std::string("the file may not be written: ") + os::errorText(refused);
  }
  throw FatalError{FailureKind::WriteFailure, report.path, reason};
}

void writeLines(ReportFile& report, const LineFormat& format,
                std::initializer_list<FormatValue> values) {
  for (std::string& line : renderLines(format, values)) {
    line += "\r\n";
    if (report.headerWritten) {
      if (int error = os::writeAll(report.fd, line.data(), line.size()); error < 0)
        writeFailed(report, -error);
      continue;
    }
    // The header is the first line of the run: whatever an earlier, longer
    // report held beyond it goes now, and only now, so that a run that fails
    // before this point leaves the earlier report whole. An interrupt waits
    // until both steps are done, so it never leaves the new header on top of
    // the old report.
    deferInterrupts();
    int error = os::writeAll(report.fd, line.data(), line.size());
    if (error == 0) error = os::truncateAt(report.fd, static_cast<long long>(line.size()));
    allowInterrupts();
    if (error < 0) writeFailed(report, -error);
    report.headerWritten = true;
  }
}

}  // namespace

ReportFile openReportFile(const std::string& name) {
  ReportFile report;
  const std::string trimmed = trimmedName(name);
  report.path = fullPathOf(trimmed);
  const int fd = os::openForUpdate(trimmed, report.writeRefused);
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
