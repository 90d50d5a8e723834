// The fault sweep of a batch's distribution table and picture: one run with
// --distribution and --plot, its k-th operating-system call failing (or
// throwing), for every k. A call of the two outputs has its own ending: the
// fault-free outcome where the call only asks (a full path) or loses
// nothing (the close of an output opened to check it may be written), the
// batch ended before any run where an output cannot be opened or started,
// ended after the run where its rows or line cannot be written, and the
// other output finished where one fails as the batch puts them in place.
// Each goes through a file beside it, renamed over it at the end: a fault
// at any step before the rename leaves the earlier file and no other. A call of
// the run itself (its settings file is read before anything is written)
// fails the run: no rows, and a picture that says no run completed.
// Nothing a fault meets is swallowed, and no earlier file is lost that the
// fault kept from being rewritten.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "faulty_run.h"
#include "fixtures.h"
#include "run_uvred.h"

namespace {

struct Outcome : FaultyRun {
  std::string table;
  std::string picture;
  std::string strayFiles;  // files the batch left besides those of the scene
};

const std::string earlierTable = "an earlier distribution table\r\n";
const std::string earlierPicture = "an earlier picture\n";
const std::string header =
    "settings,realization,particles,dose_min,dose_p05,dose_p10,dose_p50,dose_p90,dose_p95,"
    "dose_max,dose_mean,red,red_to_mean\r\n";

Outcome runScene(long k, bool throwInstead) {
  TemporaryFolder folder;
  Settings settings;
  settings.reportFile = "a.red";
  writeFile(folder.file("a.txt"), settingsFile(settings));
  writeFile(folder.file("output.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
  writeFile(folder.file("d.csv"), earlierTable);
  writeFile(folder.file("p.svg"), earlierPicture);

  Outcome outcome;
  static_cast<FaultyRun&>(outcome) =
      runFaulty(UVRED_FAULTY_PATH, folder, {"--distribution", "d.csv", "--plot", "p.svg", "a.txt"},
                "", k, throwInstead);
  outcome.table = readFile(folder.file("d.csv"));
  outcome.picture = readFile(folder.file("p.svg"));
  outcome.strayFiles = strayFilesIn(folder, {"a.txt", "output.dpm", "d.csv", "p.svg", "a.red"});
  return outcome;
}

// The places of the calls of the fault-free batch; "run" for every call of
// the run itself, whose faults the batch sweep goes through one by one.
std::vector<std::string> placesOf(const std::vector<LoggedCall>& trace) {
  std::vector<std::string> places;
  std::size_t i = 0;
  const auto take = [&](const char* call, const std::string& what) {
    EXPECT_LT(i, trace.size());
    if (i >= trace.size()) return;
    EXPECT_EQ(trace[i].call, call) << "call " << i + 1 << ", " << what;
    places.emplace_back(what);
    ++i;
  };
  // The settings file is read before anything is written.
  for (; i < trace.size() && trace[i].call != "Close"; ++i) places.emplace_back("run");
  take("Close", "run");
  for (const char* output : {"table", "picture"}) {
    const auto at = [&](const char* step) { return std::string(output) + " " + step; };
    take("FullPath", at("path"));
    take("Open", at("open"));
    take("Close", at("check close"));
    take("Open", at("new"));
  }
  take("Write", "table header");
  // The run, up to the close of its particle file, after its report's.
  for (int closes = 0; i < trace.size() && closes < 3; ++i) {
    if (trace[i].call == "Close") ++closes;
    places.emplace_back("run");
  }
  take("FullPath", "particle path");
  take("Write", "rows");
  take("Write", "line");
  take("Flush", "table flush");
  take("Close", "table close");
  take("Rename", "table rename");
  take("Flush", "table folder flush");
  take("Write", "picture write");
  take("Flush", "picture flush");
  take("Close", "picture close");
  take("Rename", "picture rename");
  take("Flush", "picture folder flush");
  EXPECT_EQ(i, trace.size()) << "calls the sweep has no place for";
  return places;
}

const std::string noSpace = "No space left on device";
const std::string ioError = "Input/output error";

void sweep(bool thrown) {
  const Outcome normal = runScene(0, false);
  ASSERT_EQ(normal.status, 0) << normal.err;
  ASSERT_EQ(normal.log.back().call, "End");
  const std::vector<LoggedCall> trace(normal.log.begin(), normal.log.end() - 1);
  const std::vector<std::string> places = placesOf(trace);
  ASSERT_EQ(places.size(), trace.size());
  ASSERT_EQ(normal.table.substr(0, header.size()), header);
  ASSERT_NE(normal.picture.find("Dose distribution of output.dpm"), std::string::npos);
  const std::string rows = normal.table;
  const std::string internal = "uvred: internal failure: injected fault\n";

  for (std::size_t i = 0; i < trace.size(); ++i) {
    const std::string& place = places[i];
    SCOPED_TRACE("call " + std::to_string(i + 1) + " (" + place + ") " +
                 (thrown ? "throws" : "fails"));
    const Outcome run = runScene(static_cast<long>(i + 1), thrown);
    ASSERT_LT(i, run.log.size());

    if (place == "run") {
      // The run failed, or met a fault that loses nothing (a file that was
      // only read and fails to close).
      if (run.status == 0) {
        EXPECT_EQ(run.out, normal.out);
        EXPECT_EQ(run.table, normal.table);
        EXPECT_EQ(run.picture, normal.picture);
        continue;
      }
      // The diagnostic names the run's settings file first, then the kind.
      const std::string lead = "uvred: a.txt: ";
      const std::size_t colon = run.err.find(": ", lead.size());
      ASSERT_EQ(run.err.substr(0, lead.size()), lead) << run.err;
      ASSERT_NE(colon, std::string::npos) << run.err;
      EXPECT_EQ(run.out,
                "a.txt: failed: " + run.err.substr(lead.size(), colon - lead.size()) + "\n");
      EXPECT_EQ(run.table, header);
      EXPECT_NE(run.picture.find("no completed run"), std::string::npos);
      continue;
    }

    // What each place of the outputs ends in. Each output goes through a
    // file beside it, which nothing leaves behind; it is put in place after
    // the last run, the picture even where the table fails.
    EXPECT_EQ(run.strayFiles, "");
    std::string err, out = normal.out, table = normal.table, picture = normal.picture;
    int status = 4;
    const auto failed = [&](const char* kind, const char* file, const std::string& reason,
                            int failedStatus) {
      err = thrown ? internal : diagnostic(kind, std::string("FOLDER/") + file, reason);
      status = thrown ? 70 : failedStatus;
    };
    const bool beforeAnyRun = place == "table open" || place == "table new" ||
                              place == "picture open" || place == "picture new" ||
                              place == "table header";
    const bool harmless = place == "table path" || place == "picture path" ||
                          place == "particle path" || place == "table check close" ||
                          place == "picture check close";
    if (harmless && !thrown) {
      status = 0;
    } else if (beforeAnyRun || harmless) {
      const bool table = place.compare(0, 5, "table") == 0;
      if (place == "table header")
        failed("write failure", "d.csv", noSpace, 4);
      else
        failed("cannot open", table ? "d.csv" : "p.svg", ioError, 2);
      out = "";
    } else if (place == "rows") {
      failed("write failure", "d.csv", noSpace, 4);
      out = "";
    } else if (place == "line") {
      err = thrown ? internal : diagnostic("write failure", "standard output", noSpace);
      status = thrown ? 70 : 4;
      out = "";
    } else if (place == "table flush" || place == "table close" || place == "table rename" ||
               place == "table folder flush") {
      failed("write failure", "d.csv", ioError, 4);
      if (place != "table folder flush") table = earlierTable;
    } else if (place == "picture write") {
      failed("write failure", "p.svg", noSpace, 4);
      picture = earlierPicture;
    } else if (place == "picture flush" || place == "picture close" || place == "picture rename" ||
               place == "picture folder flush") {
      failed("write failure", "p.svg", ioError, 4);
      if (place != "picture folder flush") picture = earlierPicture;
    } else {
      ADD_FAILURE() << "no expectation for " << place;
    }
    // A batch that ended before its outputs were put in place leaves them
    // all as they were.
    if (out.empty()) table = earlierTable, picture = earlierPicture;
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.table, table);
    EXPECT_EQ(run.picture, picture);
  }
}

TEST(DistributionFaultSweep, EveryFailingCallOfTheOutputsEndsAsItsPlaceSays) { sweep(false); }

TEST(DistributionFaultSweep, EveryThrowingCallIsAnInternalFailure) { sweep(true); }

}  // namespace
