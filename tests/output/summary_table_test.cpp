/*
 * Checks the CSV summary of runs at two levels. The record tests compare whole lines for runs that
 * got to different points, from unread settings to a full set of statistics, and for the optional
 * columns. The table tests follow the calls open, start, write rows and close on real files, with
 * faults injected into single system calls. They hold the table to one rule: the file under the
 * final name changes only when the close succeeds, and a failure leaves nothing behind.
 */
#include "output/summary_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/fatal_error.h"
#include "scripted_faults.h"
#include "temporary_folder.h"

namespace {

const std::string header =
    "settings,particle_file,report_file,model,A,B,unit,realizations,particles,min_particles,"
    "max_particles,mean_red,sd_red,se_red,t,ci95,sensitivity,status\r\n";

// The model is a plain number so that a case can also pass 3, a code that has no dose unit.
SummaryRow settingsRow(const std::string& settings, int32_t model) {
  SummaryRow row;
  row.settings = settings;
  row.settingsRead = true;
  row.particleFile = "output.dpm";
  row.reportFile = "ms2_report.txt";
  row.modelCode = ModelCode{model};
  row.coefficientA = 17.5f;
  row.coefficientB = 0x1.89374cp-7f;  // the float nearest 0.012
  return row;
}

// Passing no summary stands for a run of one realization, whose mean column then shows firstRed.
// With a summary, its meanRed is shown and the 13.919 set here does not appear.
SummaryRow completed(SummaryRow row, int32_t realizations, std::optional<RunSummary> summary) {
  RedFigures figures;
  figures.realizations = realizations;
  figures.particles = 1498;
  figures.minParticles = 299;
  figures.maxParticles = 300;
  figures.firstRed = 0x1.bd6872p+3f;  // 13.919
  figures.summary = summary;
  row.figures = figures;
  row.status = "ok";
  return row;
}

TEST(SummaryRecord, HoldsWhatTheRunReached) {
  // In order: realizations, mean, standard deviation, standard error, t and half-width. They fit
  // together: 0.3086481 over the square root of 5 is 0.13803163, and that times 2.7705 is
  // 0.38241664.
  const RunSummary summary{
      5, 0x1.a9b7dcp+3f, 0x1.3c0e40p-2f, 0x1.1ab054p-3f, 0x1.629fbep+1f, 0x1.87983ap-2f};
  SummaryRow mathStop = settingsRow("t1uv.txt", 1);
  mathStop.status = "math error";
  // The model number and the coefficients are still shown for an unknown model; only the unit is
  // left blank.
  SummaryRow otherModel = settingsRow("m3.txt", 3);
  otherModel.status = "math error";
  SummaryRow unread;
  unread.settings = "six values.txt";
  unread.particleFile = "never shown";  // a name from a settings file not read whole
  unread.status = "end of file during a read";
  const struct {
    SummaryRow row;
    std::string record;
  } cases[] = {
      // The sensitivity: 13.303694 over the L of A L + B L^2 = 13.303694.
      {completed(settingsRow("ms2.txt", 1), 5, summary),
       "ms2.txt,output.dpm,ms2_report.txt,1,17.5,0.012,mJ/cm^2,5,1498,299,300,13.303694,"
       "0.3086481,0.13803163,2.7705,0.38241664,17.509117,ok\r\n"},
      // One realization: no summary block, its RED as the mean. Model 2 at
      // A = 17.5 gives it no log inactivation above 0: no sensitivity.
      {completed(settingsRow("one.txt", 2), 1, std::nullopt),
       "one.txt,output.dpm,ms2_report.txt,2,17.5,0.012,J/m^2,1,1498,299,300,13.919,,,,,,ok\r\n"},
      {mathStop,
       "t1uv.txt,output.dpm,ms2_report.txt,1,17.5,0.012,mJ/cm^2,,,,,,,,,,,math error\r\n"},
      {otherModel, "m3.txt,output.dpm,ms2_report.txt,3,17.5,0.012,,,,,,,,,,,,math error\r\n"},
      {unread, "six values.txt,,,,,,,,,,,,,,,,,end of file during a read\r\n"},
  };
  // Records are compared whole, so a comma too many or too few fails as surely as a wrong figure:
  // the 18 columns need 17 separators even when nearly all fields are empty. For the first case
  // the sensitivity can be checked as A + B L, with L about 0.7598: 17.5 + 0.012 * 0.7598 =
  // 17.50912.
  for (const auto& c : cases) EXPECT_EQ(summaryRecord(c.row), c.record);
  EXPECT_EQ(summaryHeader(), header);
}

TEST(SummaryRecord, TheBiasBeforeTheStatusAndTheReadingLast) {
  SummaryRow row = completed(settingsRow("ms2.txt", 1), 1, std::nullopt);
  row.redBias = 0x1.520f0ap+0f;  // the float nearest 1.3205419, shortest 1.320542
  // Only the dose column is named, so the weight and split fields at the end of the record stay
  // empty.
  row.doseColumn = "uv-dose";
  SummaryColumns both;
  both.reading = true;
  both.redBias = true;
  const std::vector<std::string> names = summaryHeaderFields(both);
  EXPECT_EQ(std::vector<std::string>(names.end() - 6, names.end()),
            (std::vector<std::string>{"sensitivity", "red_bias", "status", "dose_column",
                                      "weight_column", "split"}));
  EXPECT_EQ(
      summaryRecord(row, both),
      "ms2.txt,output.dpm,ms2_report.txt,1,17.5,0.012,mJ/cm^2,1,1498,299,300,13.919,,,,,17.509539,"
      "1.320542,ok,uv-dose,,\r\n");
  // A run without a bias, its own or its reference's RED not there.
  row.redBias.reset();
  SummaryColumns bias;
  // With the bias column alone, the dose column's name still held by the row must not show, and
  // the missing bias leaves an empty field that keeps the status in its place.
  bias.redBias = true;
  EXPECT_EQ(
      summaryRecord(row, bias),
      "ms2.txt,output.dpm,ms2_report.txt,1,17.5,0.012,mJ/cm^2,1,1498,299,300,13.919,,,,,17.509539,"
      ",ok\r\n");
}

// A table in a folder of the test's own, with the fault point disarmed
// again however the test ends.
class SummaryTableTest : public ::testing::Test {
 protected:
  void TearDown() override {
    faults::disarm();
    // TearDown runs before the fixture's members are destroyed, so the process has left the
    // temporary folder by the time `folder` goes.
    std::filesystem::current_path(started);
  }
  std::string path() const { return folder.file("summary.csv"); }

  // The kind, path and reason of what `step` raised, or "" for nothing.
  template <typename Step>
  static std::string failureOf(Step step) {
    // Only a FatalError becomes text; an exception of another type passes through and fails the
    // test.
    try {
      step();
    } catch (const FatalError& error) {
      return std::string(kindText(error.kind)) + ": " + error.path + ": " + error.reason;
    }
    return "";
  }

  const std::filesystem::path started = std::filesystem::current_path();
  TemporaryFolder folder;
};

TEST_F(SummaryTableTest, ReplacesAnEarlierTableWhenClosed) {
  const std::string earlier = "an earlier table, which stays until this one is closed\r\n";
  writeFile(path(), earlier);
  // The table is opened by a relative name from inside the folder, yet its path must come out
  // absolute.
  std::filesystem::current_path(folder.path);
  SummaryTable table = openSummaryTable("summary.csv");
  EXPECT_EQ(table.path, path());
  EXPECT_FALSE(table.standardOutput);
  startSummaryTable(table);
  SummaryRow failed;
  failed.settings = "a,b.txt";
  failed.status = "file not found";
  writeSummaryRow(table, failed);
  // The header and a row have been written by now, and a reader of the final name still sees the
  // earlier table.
  EXPECT_EQ(readFile(path()), earlier);
  closeSummaryTable(table);
  EXPECT_EQ(table.fd, -1);
  EXPECT_EQ(readFile(path()), header + "\"a,b.txt\",,,,,,,,,,,,,,,,,file not found\r\n");
}

TEST_F(SummaryTableTest, DashIsStandardOutput) {
  SummaryTable table = openSummaryTable("-");
  EXPECT_EQ(table.fd, 1);
  EXPECT_EQ(table.path, "standard output");
  EXPECT_TRUE(table.standardOutput);
  closeSummaryTable(table);
  EXPECT_EQ(table.fd, 1) << "standard output stays open";
}

TEST_F(SummaryTableTest, FileThatCannotBeOpenedNamesItsKind) {
  EXPECT_EQ(failureOf([&] { openSummaryTable(folder.file("no/summary.csv")); }),
            "file not found: " + folder.file("no/summary.csv") + ": No such file or directory");
  EXPECT_EQ(failureOf([&] { openSummaryTable(folder.path); }),
            "access denied: " + folder.path + ": Is a directory");
  // An error other than a missing file or a refused access gets the general kind; this one is
  // injected into the first open call.
  faults::failNth(os::Call::Open, 1, EIO);
  EXPECT_EQ(failureOf([&] { openSummaryTable(path()); }),
            "cannot open: " + path() + ": Input/output error");
  EXPECT_FALSE(fileExists(path()));
}

TEST_F(SummaryTableTest, EveryFailedWriteIsAWriteFailureAndLeavesNoTable) {
  const std::string noSpace = "write failure: " + path() + ": No space left on device";
  const std::string ioError = "write failure: " + path() + ": Input/output error";
  // Failing the second write proves that the row goes out in a write of its own. If the header and
  // the row were held back and written together, there would be no second write to fail.
  const struct {
    os::Call call;
    int n;  // the n-th call of its kind in: open, the header, one row, close
    int error;
    std::string failure;
  } cases[] = {
      {os::Call::Write, 1, ENOSPC, noSpace},  // the header
      {os::Call::Write, 2, ENOSPC, noSpace},  // the row
      {os::Call::Flush, 1, EIO, ioError},    {os::Call::Close, 1, EIO, ioError},
      {os::Call::Rename, 1, EIO, ioError},
  };
  for (const auto& c : cases) {
    faults::failNth(c.call, c.n, c.error);
    // Declared outside the lambda, so the unfinished table outlives the exception and is dropped
    // only by the assignment below.
    SummaryTable table;
    EXPECT_EQ(failureOf([&] {
                table = openSummaryTable(path());
                startSummaryTable(table);
                writeSummaryRow(table, completed(settingsRow("ms2.txt", 1), 1, std::nullopt));
                closeSummaryTable(table);
              }),
              c.failure);
    faults::disarm();
    table = SummaryTable{};
    // The whole folder has to be empty, not just the final name free, so a leftover temporary file
    // fails the case too.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
  }
}

}  // namespace
