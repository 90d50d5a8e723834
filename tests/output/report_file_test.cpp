/*
 * Checks the text report of a run, from opening to the finished file, including what remains when
 * a step fails. Opening settles the path but leaves an earlier report alone; the header,
 * realization lines and summary go to a new report beside it, which finishReport renames into
 * place. abandonReport is the way out for a run that fails. The expected lines are spelled out
 * with their padding and line ends, since the layout is fixed to the character.
 */
#include "output/report_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <string>

#include "base/fatal_error.h"
#include "base/os.h"
#include "fatal_expectation.h"
#include "scripted_faults.h"
#include "temporary_folder.h"

namespace {

const std::string header = "Realization, Particles, log_Inactivation(log(No/N)), RED\r\n";
const std::string firstLine = "    1,    100,   2.5000E+00,   1.8500E+01\r\n";
// 1234567 has seven digits and the field six, so it is filled with asterisks instead of pushing
// the columns apart. Infinity is padded to the 13 characters that a figure such as 1.8500E+01
// takes up with its blanks.
const std::string secondLine = "    2, ******,  -1.0000E+00,  Infinity   \r\n";
const std::string earlier =
    "an earlier report, longer than this run's lines will be\r\n"
    "and a second line of it, which must not survive the cut\r\n";

// The last value is the t-value times the standard error: 12.706 * 0.125 = 1.58825, shown as
// 1.5882E+00.
const RunSummary summary{2, 13.5f, 0.25f, 0.125f, 12.706f, 1.5882f};
// The block is kept in two halves because the line for the mean, which belongs between them,
// depends on the model.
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
  // Runs before the members are destroyed, so the process has left the temporary folder by the
  // time folder goes.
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
  std::string content() const { return readFile(folder.file("red.txt")); }

  // Read when the fixture is built, before open() moves the process into the temporary folder.
  const std::filesystem::path started = std::filesystem::current_path();
  TemporaryFolder folder;
};

TEST_F(ReportFileTest, OpeningLeavesAnEarlierReportWhole) {
  const ReportFile report = open(earlier);
  // The blanks on both sides are gone and the folder is part of the path, so a later change of the
  // current folder does not move the report.
  EXPECT_EQ(report.path, folder.file("red.txt"));
  EXPECT_EQ(content(), earlier);
}

TEST_F(ReportFileTest, LinesReplaceAnEarlierReportWhenFinished) {
  ReportFile report = open(earlier);
  writeReportHeader(report);
  writeRealizationLine(report, RealizationResult{1, 100, 2.5f, 18.5f});
  writeRealizationLine(
      report, RealizationResult{2, 1234567, -1.0f, std::numeric_limits<float>::infinity()});
  // Three lines are written by now, yet the report under its own name still holds the old text.
  EXPECT_EQ(content(), earlier);
  finishReport(report);
  EXPECT_EQ(content(), header + firstLine + secondLine);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing beside the report";
}

TEST_F(ReportFileTest, SummaryBlockNamesTheUnitOfTheModel) {
  struct Row {
    int32_t model;
    std::string meanLine;
  };
  // Model 3 gets no line for the mean at all, and the rest of the block closes up around the gap.
  for (const Row& row : {Row{1, "Mean RED =   1.3500E+01 mJ/cm^2\r\n"},
                         Row{2, "Mean RED =   1.3500E+01 J/m^2\r\n"}, Row{3, ""}}) {
    SCOPED_TRACE(row.model);
    ReportFile report = open("");
    writeReportHeader(report);
    writeSummaryBlock(report, summary, ModelCode{row.model});
    finishReport(report);
    EXPECT_EQ(content(), header + summaryStart + row.meanLine + summaryEnd);
  }
}

// Whichever step fails, from the new report beside it to its rename, the
// earlier report stays as it was and nothing is left beside it.
TEST_F(ReportFileTest, EveryFailedStepLeavesTheEarlierReport) {
  const std::string noSpace = "No space left on device";
  const std::string ioError = "Input/output error";
  // The header is the first write and the realization line the second, so each goes out by a write
  // of its own; gathering them in a buffer would shift these numbers.
  const struct {
    const char* step;
    os::Call call;
    int n;
    int error;
    std::string reason;
  } cases[] = {
      {"the new report beside it", os::Call::Open, 1, EACCES,
       "a new report cannot be made beside it: Permission denied"},
      {"the header", os::Call::Write, 1, ENOSPC, noSpace},
      {"a line", os::Call::Write, 2, ENOSPC, noSpace},
      {"a line beyond the size limit", os::Call::Write, 2, EFBIG, "File too large"},
      {"its flush", os::Call::Flush, 1, EIO, ioError},
      {"its close", os::Call::Close, 2, EIO, ioError},
      {"its rename", os::Call::Rename, 1, EIO, ioError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    {
      ReportFile report = open(earlier);
      // Armed after the opening, so n counts from the header on. That the first open can still
      // fail here shows that the new report is made only once openReportFile has returned.
      faults::failNth(c.call, c.n, c.error);
      // Which of the three calls fails depends on the case, but the failure always names the
      // report itself and not the file beside it.
      expectFatal(
          [&] {
            writeReportHeader(report);
            writeRealizationLine(report, RealizationResult{1, 100, 2.5f, 18.5f});
            finishReport(report);
          },
          FailureKind::WriteFailure, folder.file("red.txt"), c.reason);
      EXPECT_FALSE(faults::armed()) << "the step was not taken";
      faults::disarm();
      // Called with the fault disarmed, so that the clean-up cannot run into it. The close after
      // it is the test's own, and its result is ignored.
      abandonReport(report);
      (void)os::closeFile(report.fd);
    }
    EXPECT_EQ(content(), earlier);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// A run that fails leaves a report it created, empty, as the dialogue has
// it; a batch's leaves none.
TEST_F(ReportFileTest, ACreatedReportGoesWithAFailedRunOnlyWhereAsked) {
  std::filesystem::current_path(folder.path);
  for (const bool leaveNoNewFile : {false, true}) {
    SCOPED_TRACE(leaveNoNewFile);
    ReportFile report = openReportFile("new.txt", leaveNoNewFile);
    EXPECT_TRUE(report.created);
    writeReportHeader(report);
    abandonReport(report);
    (void)os::closeFile(report.fd);
    EXPECT_EQ(fileExists(folder.file("new.txt")), !leaveNoNewFile);
    if (!leaveNoNewFile) {
      // The header written above went to the new report beside it, so the created file is still
      // empty.
      EXPECT_EQ(readFile(folder.file("new.txt")), "");
    }
    // Clears the way for the next pass, where created must be true again; removing a file that is
    // not there is no error.
    std::filesystem::remove(folder.file("new.txt"));
  }
  ReportFile report = openReportFile("new.txt", true);
  writeReportHeader(report);
  finishReport(report);
  // Abandoning after the finish must not delete the report, even though it was created by this run
  // and leaveNoNewFile is set.
  abandonReport(report);
  EXPECT_EQ(readFile(folder.file("new.txt")), header);
}

TEST_F(ReportFileTest, ADeviceGetsItsLinesStraight) {
  ReportFile report = openReportFile("/dev/null");
  writeReportHeader(report);
  writeRealizationLine(report, RealizationResult{1, 100, 2.5f, 18.5f});
  finishReport(report);
  EXPECT_TRUE(report.straight);
  // Finishing leaves the device's descriptor open, and closing it falls to the caller.
  EXPECT_GE(report.fd, 0);
  (void)os::closeFile(report.fd);
}

TEST_F(ReportFileTest, MissingFolderIsFileNotFound) {
  // The missing folder is reported on opening, before a run has produced any line.
  expectFatal([&] { openReportFile(folder.file("no/red.txt")); }, FailureKind::FileNotFound,
              folder.file("no/red.txt"), "No such file or directory");
}

}  // namespace
