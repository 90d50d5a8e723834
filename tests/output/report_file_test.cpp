/*
 * Checks the report file on disk: opening it, writing the header, adding a line per realization
 * and closing with a summary block. A fixture puts the file in a temporary folder, and scripted
 * faults make a chosen system call fail, to show what remains on disk afterwards. The header must
 * be written before the lines or the summary, since it also cuts off what an earlier report left.
 */
#include "output/report_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <string>

#include "base/fatal_error.h"
#include "fatal_expectation.h"
#include "scripted_faults.h"
#include "temporary_folder.h"

namespace {

const std::string header = "Realization, Particles, log_Inactivation(log(No/N)), RED\r\n";
const std::string firstLine = "    1,    100,   2.5000E+00,   1.8500E+01\r\n";
// The count 1234567 needs seven places and its field has six, hence the asterisks.
const std::string secondLine = "    2, ******,  -1.0000E+00,  Infinity   \r\n";
// Must stay longer than the header, or a failed cut would leave no old tail to see.
const std::string earlier =
    "an earlier report, longer than this run's lines will be\r\n"
    "and a second line of it, which must not survive the cut\r\n";

const RunSummary summary{2, 13.5f, 0.25f, 0.125f, 12.706f, 1.5882f};
const std::string summaryStart =
    "-----------------------------------------------------------\r\n"
    "Number of realizations =     2\r\n"
    "t-value = 12.706\r\n";
const std::string summaryEnd =
    "Standard Deviation of RED =   2.5000E-01\r\n"
    "Standard Error of RED =   1.2500E-01\r\n"
    "95% confidence interval (plus/minus) =   1.5882E+00\r\n";

// A report file in a folder of the test's own, with the fault point
// disarmed again however the test ends.
class ReportFileTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the process has left the temporary folder
  // by the time that object goes.
  void TearDown() override {
    faults::disarm();
    std::filesystem::current_path(started);
  }

  // A relative name, blank-padded as the settings give it, is taken against
  // the current folder.
  ReportFile open(const std::string& existing) {
    writeFile(folder.file("red.txt"), existing);
    std::filesystem::current_path(folder.path);
    return openReportFile("  red.txt" + std::string(31, ' '));
  }
  // Reads by path while the report is still open, so written text must already have reached the
  // file.
  std::string content() const { return readFile(folder.file("red.txt")); }

  const std::filesystem::path started = std::filesystem::current_path();
  TemporaryFolder folder;
};

TEST_F(ReportFileTest, OpeningLeavesAnEarlierReportWhole) {
  const ReportFile report = open(earlier);
  EXPECT_EQ(report.path, folder.file("red.txt"));
  EXPECT_EQ(content(), earlier);
}

TEST_F(ReportFileTest, HeaderCutsAnEarlierReportAndLinesFollowIt) {
  ReportFile report = open(earlier);
  writeReportHeader(report);
  EXPECT_EQ(content(), header);
  writeRealizationLine(report, RealizationResult{1, 100, 2.5f, 18.5f});
  writeRealizationLine(
      report, RealizationResult{2, 1234567, -1.0f, std::numeric_limits<float>::infinity()});
  EXPECT_EQ(content(), header + firstLine + secondLine);
}

TEST_F(ReportFileTest, SummaryBlockNamesTheUnitOfTheModel) {
  struct Row {
    int32_t model;
    std::string meanLine;
  };
  // Model 3 has no mean line at all, so the summary then goes straight from the t-value to the
  // deviation.
  for (const Row& row : {Row{1, "Mean RED =   1.3500E+01 mJ/cm^2\r\n"},
                         Row{2, "Mean RED =   1.3500E+01 J/m^2\r\n"}, Row{3, ""}}) {
    SCOPED_TRACE(row.model);
    ReportFile report = open("");
    writeReportHeader(report);
    writeSummaryBlock(report, summary, ModelCode{row.model});
    EXPECT_EQ(content(), header + summaryStart + row.meanLine + summaryEnd);
  }
}

TEST_F(ReportFileTest, FailedHeaderWriteLeavesTheEarlierReport) {
  ReportFile report = open(earlier);
  // Armed after opening, so the header's write is the one that fails. The old report survives
  // because nothing is cut before that write succeeds.
  faults::failNth(os::Call::Write, 1, ENOSPC);
  expectFatal([&] { writeReportHeader(report); }, FailureKind::WriteFailure, folder.file("red.txt"),
              "No space left on device");
  EXPECT_EQ(content(), earlier);
}

TEST_F(ReportFileTest, FailedCutLeavesTheHeaderOverTheEarlierTail) {
  ReportFile report = open(earlier);
  faults::failNth(os::Call::Truncate, 1, EIO);
  expectFatal([&] { writeReportHeader(report); }, FailureKind::WriteFailure, folder.file("red.txt"),
              "Input/output error");
  // The header overwrites the first bytes in place and the cut comes second, so the old text goes
  // on right where the header ends.
  EXPECT_EQ(content(), header + earlier.substr(header.size()));
}

TEST_F(ReportFileTest, FailedLineKeepsTheLinesBeforeIt) {
  ReportFile report = open(earlier);
  writeReportHeader(report);
  // Counting starts here, after the header: the first line is write 1 and succeeds, the second
  // fails.
  faults::failNth(os::Call::Write, 2, ENOSPC);
  writeRealizationLine(report, RealizationResult{1, 100, 2.5f, 18.5f});
  EXPECT_THROW(writeRealizationLine(report, RealizationResult{2, 100, 2.5f, 18.5f}), FatalError);
  EXPECT_EQ(content(), header + firstLine);
}

TEST_F(ReportFileTest, MissingFolderIsFileNotFound) {
  // Opening does not create the missing folder, and the error carries the full path.
  expectFatal([&] { openReportFile(folder.file("no/red.txt")); }, FailureKind::FileNotFound,
              folder.file("no/red.txt"), "No such file or directory");
}

}  // namespace
