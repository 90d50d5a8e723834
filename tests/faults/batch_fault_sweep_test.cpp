// The fault sweep of a batch: two settings files and a summary table, with
// the k-th operating-system call failing, for every k. Each call of the
// fault-free run is given its place (a run's settings read, which comes
// before anything is written, the table's opening, its report's third
// line, the row, ...), and each place has one
// ending: the fault-free outcome; one run failed with its diagnostic, row,
// line and report, the other run as without faults; or the batch ended
// where it was, with what it had written so far. The same calls made to
// throw must end each run or the batch as an internal failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "faulty_run.h"
#include "fixtures.h"
#include "run_uvred.h"

namespace {

struct Outcome : FaultyRun {
  std::string table;
  std::string reports[2];
  std::string strayFiles;
};

// Both arrays are indexed by run, in the order in which the settings files stand on the command
// line.
const char* const settingsNames[] = {"a.txt", "b.txt"};
const char* const reportNames[] = {"a.red", "b.red"};
// It has to be longer than the header, so that bytes of it remain when the header is written over
// its beginning and the cut then fails.
const std::string earlierReport =
    "Realization, Particles, log_Inactivation(log(No/N)), RED\r\n"
    "    1,     50,   1.0000E+00,   1.0000E+01\r\n"
    "an earlier run's report, longer than this run's first line\r\n";
const std::string earlierTable = "an earlier table, which the batch empties\r\n";

Outcome runBatchScene(const std::string& program, long k, bool throwInstead) {
  TemporaryFolder folder;
  for (int r = 0; r < 2; ++r) {
    Settings settings;
    settings.modelCode = "1";
    settings.coefficientA = "2";
    settings.coefficientB = "0.5";
    settings.reportFile = reportNames[r];
    writeFile(folder.file(settingsNames[r]), settingsFile(settings));
    writeFile(folder.file(reportNames[r]), earlierReport);
  }
  writeFile(folder.file("output.dpm"),
            uniformRealizations({{3, "2.0e+02"}, {2, "1.0e+02"}, {4, "3.0e+02"}}));
  writeFile(folder.file("s.csv"), earlierTable);

  Outcome outcome;
  static_cast<FaultyRun&>(outcome) =
      runFaulty(program, folder, {"--summary", "s.csv", "a.txt", "b.txt"}, "", k, throwInstead);
  outcome.table = readFile(folder.file("s.csv"));
  for (int r = 0; r < 2; ++r) outcome.reports[r] = readFile(folder.file(reportNames[r]));
  outcome.strayFiles =
      strayFilesIn(folder, {"a.txt", "b.txt", "a.red", "b.red", "output.dpm", "s.csv"});
  return outcome;
}

// Each line keeps its terminator, so joining lines gives back the original bytes. Text after the
// last terminator is dropped: a, CRLF, b yields one line.
std::vector<std::string> linesOf(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  for (std::size_t begin = 0, at; (at = text.find(end, begin)) != std::string::npos;
       begin = at + end.size())
    lines.push_back(text.substr(begin, at + end.size() - begin));
  return lines;
}

// Where a call of the fault-free batch stands. `run` is 0 or 1 for a run's
// calls, -1 for the table's; `index` counts the calls of one place.
struct Place {
  std::string what;
  int run = -1;
  int index = 0;
};

std::vector<Place> placesOf(const std::vector<LoggedCall>& trace) {
  std::vector<Place> places;
  std::size_t i = 0;
  const auto take = [&](const char* call, const std::string& what, int run, int index = 0) {
    EXPECT_LT(i, trace.size());
    if (i >= trace.size()) return;
    EXPECT_EQ(trace[i].call, call) << "call " << i + 1 << ", " << what;
    places.push_back({what, run, index});
    ++i;
  };
  const auto takeAll = [&](const char* call, const std::string& what, int run, int first = 0) {
    for (int n = first; i < trace.size() && trace[i].call == call; ++n) take(call, what, run, n);
  };
  // Every settings file is read before anything is written.
  for (int r = 0; r < 2; ++r) {
    take("FullPath", "settings path", r);
    take("Open", "settings open", r);
    takeAll("Read", "settings read", r);
    take("Close", "settings close", r);
  }
  take("FullPath", "table path", -1);
  take("Open", "table open", -1);
  take("Close", "table check close", -1);
  take("Open", "table new", -1);
  take("Write", "table header", -1);
  for (int r = 0; r < 2; ++r) {
    // A batch asks for no particle-name table, which it would never fill.
    for (int table = 0; table < 3; ++table) take("Allocate", "allocate", r, table);
    take("Open", "particle open", r);
    take("FullPath", "report path", r);
    take("Open", "report open", r);
    take("FullPath", "particle path", r);
    takeAll("Read", "particle read", r);
    take("Open", "report new", r);
    takeAll("Write", "report line", r);
    take("Close", "report close", r);
    take("Flush", "report flush", r);
    take("Close", "report new close", r);
    take("Rename", "report rename", r);
    take("Flush", "report folder flush", r);
    take("Close", "particle close", r);
    take("Write", "row", r);
    take("Write", "line", r);
  }
  take("Flush", "table flush", -1);
  take("Close", "table close", -1);
  take("Rename", "table rename", -1);
  take("Flush", "table folder flush", -1);
  EXPECT_EQ(i, trace.size()) << "calls the sweep has no place for";
  return places;
}

// After RunFailed the batch carries on with the other run; after BatchEnded it only writes its
// diagnostic.
enum class Ending { Normal, RunFailed, BatchEnded };

// The defaults describe the fault-free outcome, so an empty initializer means that the fault
// changes nothing. The kind is the wording used in a failed run's row and console line.
struct Expected {
  Ending ending = Ending::Normal;
  std::string kind;
  std::string diagnostic;
  int status = 0;
  bool settingsRead = false;  // a failed run's row keeps its settings
};

// The system's texts for ENOSPC, injected into writes and cuts, and EIO, injected into opens,
// reads and closes.
const std::string noSpace = "No space left on device";
const std::string ioError = "Input/output error";

Expected expectationAt(const Place& place, bool thrown) {
  const std::string& what = place.what;
  const std::string settings =
      place.run >= 0 ? std::string("FOLDER/") + settingsNames[place.run] : "";
  const std::string report = place.run >= 0 ? std::string("FOLDER/") + reportNames[place.run] : "";
  const bool tableStep = place.run < 0 || what == "row" || what == "line";
  if (thrown)
    return {tableStep ? Ending::BatchEnded : Ending::RunFailed, "internal failure",
            "uvred: internal failure: injected fault\n", 70,
            what != "settings path" && what != "settings open" && what != "settings read"};
  if (what == "table path" || what == "settings path" || what == "report path" ||
      what == "particle path" || what == "settings close" || what == "particle close" ||
      what == "table check close" || what == "report close")
    return {};
  if (what == "table open" || what == "table new")
    return {Ending::BatchEnded, "", diagnostic("cannot open", "FOLDER/s.csv", ioError), 2};
  if (what == "table header" || what == "row")
    return {Ending::BatchEnded, "", diagnostic("write failure", "FOLDER/s.csv", noSpace), 4};
  if (what == "table flush" || what == "table close" || what == "table rename" ||
      what == "table folder flush")
    return {Ending::BatchEnded, "", diagnostic("write failure", "FOLDER/s.csv", ioError), 4};
  if (what == "line")
    return {Ending::BatchEnded, "", diagnostic("write failure", "standard output", noSpace), 4};
  if (what == "settings open")
    return {Ending::RunFailed, "cannot open", diagnostic("cannot open", settings, ioError), 2};
  if (what == "settings read")
    return {Ending::RunFailed, "read failure", diagnostic("read failure", settings, ioError), 4};
  if (what == "allocate") {
    const char* const tables[] = {"the dose table of 4000 bytes", "the count array of 40 bytes",
                                  "the RED list of 40 bytes"};
    return {Ending::RunFailed, "out of memory",
            diagnostic("out of memory", settings, tables[place.index]), 5, true};
  }
  if (what == "particle open")
    return {Ending::RunFailed, "cannot open",
            diagnostic("cannot open", "FOLDER/output.dpm", ioError), 2, true};
  if (what == "report open")
    return {Ending::RunFailed, "cannot open", diagnostic("cannot open", report, ioError), 2, true};
  if (what == "particle read")
    return {Ending::RunFailed, "read failure",
            diagnostic("read failure", "FOLDER/output.dpm", ioError), 4, true};
  if (what == "report new")
    return {
        Ending::RunFailed, "write failure",
        diagnostic("write failure", report, "a new report cannot be made beside it: " + ioError), 4,
        true};
  if (what == "report line")
    return {Ending::RunFailed, "write failure", diagnostic("write failure", report, noSpace), 4,
            true};
  if (what == "report flush" || what == "report new close" || what == "report rename" ||
      what == "report folder flush")
    return {Ending::RunFailed, "write failure", diagnostic("write failure", report, ioError), 4,
            true};
  ADD_FAILURE() << "no expectation for " << what;
  return {};
}

// For the first run, "uvred: cannot open" becomes "uvred: a.txt: cannot open". Diagnostics that
// end the batch keep their plain form.
Expected expectationFor(const Place& place, bool thrown) {
  Expected expected = expectationAt(place, thrown);
  // A run's diagnostic names its settings file first.
  if (expected.ending == Ending::RunFailed)
    expected.diagnostic.insert(std::string("uvred: ").size(),
                               std::string(settingsNames[place.run]) + ": ");
  return expected;
}

// A run's report after its failure at `place`: the earlier report until
// this run's is renamed over it, whole.
std::string reportAfterFailure(const Place& place, const std::string& normal) {
  return place.what == "report folder flush" || place.what == "particle close" ? normal
                                                                               : earlierReport;
}

// The outputs a batch has put in place once it ends at `place`: the table
// only when the flush of its folder after its rename fails.
bool tableInPlace(const Place& place) { return place.what == "table folder flush"; }

// What a batch tried after the fault that ended it: its diagnostic, and
// closing the new files beside its outputs before or after it, at most.
bool onlyTheDiagnosticAfter(const std::vector<LoggedCall>& log, std::size_t i) {
  int writes = 0;
  for (std::size_t c = i + 1; c + 1 < log.size(); ++c) {
    if (log[c].call == "Write")
      ++writes;
    else if (log[c].call != "Close")
      return false;
  }
  return writes == 1 && log.back().call == "End";
}

std::string failedRow(int run, const Expected& expected) {
  const std::string settingsFields =
      expected.settingsRead ? std::string("output.dpm,") + reportNames[run] + ",1,2,0.5,mJ/cm^2"
                            : ",,,,,";
  return std::string(settingsNames[run]) + "," + settingsFields + ",,,,,,,,,,," + expected.kind +
         "\r\n";
}

void sweep(bool thrown) {
  const std::string faulty = UVRED_FAULTY_PATH;
  const Outcome normal = runBatchScene(faulty, 0, false);
  ASSERT_EQ(normal.status, 0) << normal.err;
  ASSERT_EQ(normal.err, "");
  ASSERT_EQ(normal.log.back().call, "End");
  const std::vector<LoggedCall> trace(normal.log.begin(), normal.log.end() - 1);
  const std::vector<Place> places = placesOf(trace);
  ASSERT_EQ(places.size(), trace.size());
  const std::vector<std::string> lines = linesOf(normal.out, "\n");
  const std::vector<std::string> rows = linesOf(normal.table, "\r\n");
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(rows.size(), 3u);

  std::vector<std::string> callsMet;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const Place& place = places[i];
    SCOPED_TRACE("call " + std::to_string(i + 1) + " (" + place.what + " of run " +
                 std::to_string(place.run) + ") " + (thrown ? "throws" : "fails"));
    const Outcome run = runBatchScene(faulty, static_cast<long>(i + 1), thrown);
    ASSERT_LT(i, run.log.size());
    ASSERT_TRUE(run.log[i].failed || thrown) << "the fault point failed another call";
    callsMet.push_back(trace[i].call);
    const Expected expected = expectationFor(place, thrown);
    EXPECT_EQ(run.err, expected.diagnostic);
    EXPECT_EQ(run.status, expected.status);

    std::string out = normal.out, table = normal.table;
    std::string reports[2] = {normal.reports[0], normal.reports[1]};
    if (expected.ending == Ending::RunFailed) {
      const int r = place.run;
      out = r == 0 ? "" : lines[0];
      out += std::string(settingsNames[r]) + ": failed: " + expected.kind + "\n";
      if (r == 0) out += lines[1];
      table =
          rows[0] + (r == 0 ? failedRow(0, expected) + rows[2] : rows[1] + failedRow(1, expected));
      reports[r] = reportAfterFailure(place, normal.reports[r]);
    } else if (expected.ending == Ending::BatchEnded) {
      // Whatever the batch had finished stays; nothing after the fault.
      const bool tableEnd = place.what == "table flush" || place.what == "table close" ||
                            place.what == "table rename" || tableInPlace(place);
      const int finished = place.run < 0 ? (tableEnd ? 2 : 0) : place.run;
      out.clear();
      for (int r = 0; r < finished; ++r) out += lines[static_cast<std::size_t>(r)];
      table = tableInPlace(place) ? normal.table : earlierTable;
      for (int r = 0; r < 2; ++r)
        if (place.run < 0 ? !tableEnd : r > place.run) reports[r] = earlierReport;
      if (thrown && place.run >= 0 && place.what != "row" && place.what != "line")
        reports[place.run] = reportAfterFailure(place, normal.reports[place.run]);
      EXPECT_TRUE(onlyTheDiagnosticAfter(run.log, i));
    }
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.table, table);
    EXPECT_EQ(run.reports[0], reports[0]);
    EXPECT_EQ(run.reports[1], reports[1]);
    EXPECT_EQ(run.strayFiles, "");
  }
  for (const char* call :
       {"Open", "Read", "Write", "Close", "Flush", "Rename", "FullPath", "Allocate"})
    EXPECT_NE(std::find(callsMet.begin(), callsMet.end(), call), callsMet.end()) << call;
}

TEST(BatchFaultSweep, EveryFailingCallEndsItsRunOrTheBatchCleanly) { sweep(false); }

// The same places are swept, but now the calls that only ask for a path or close an input must
// fail as well, with status 70.
TEST(BatchFaultSweep, EveryThrowingCallIsAnInternalFailure) { sweep(true); }

}  // namespace
