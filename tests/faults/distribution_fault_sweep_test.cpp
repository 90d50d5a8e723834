// The fault sweep of a batch's distribution table and picture: one run with
// --distribution and --plot, its k-th operating-system call failing (or
// throwing), for every k. A call of the two outputs has its own ending: the
// fault-free outcome where the call only asks (a full path), the batch
// ended before any run where the table cannot be opened or started, ended
// after the run where its rows or line cannot be written, and the other
// outputs finished where one fails as the batch closes them. The picture
// goes through a file beside it, renamed over it at the end: a fault at any
// of those steps leaves the earlier picture and no other file. A call of
// the run itself (its settings file is read before anything is written)
// fails the run: no rows, and a picture that says no run completed.
// Nothing a fault meets is swallowed, and no earlier file is lost that the
// fault kept from being rewritten.
#include <gtest/gtest.h>

#include <dirent.h>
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

std::string strayFilesIn(const TemporaryFolder& folder) {
  const std::set<std::string> scene = {".",           "..",          "a.txt",     "output.dpm",
                                       "d.csv",       "p.svg",       "a.red",     "console-in",
                                       "console-out", "console-err", "faults.log"};
  std::string stray;
  DIR* listing = ::opendir(folder.path.c_str());
  if (listing == nullptr) return "the folder cannot be listed";
  while (const dirent* entry = ::readdir(listing))
    if (scene.count(entry->d_name) == 0) stray += std::string(entry->d_name) + " ";
  ::closedir(listing);
  return stray;
}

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
  outcome.strayFiles = strayFilesIn(folder);
  return outcome;
}

// The places of the calls of the fault-free batch; "run" for every call of
// the run itself, whose faults the batch sweep goes through one by one.
std::vector<std::string> placesOf(const std::vector<LoggedCall>& trace) {
  std::vector<std::string> places;
  std::size_t i = 0;
  const auto take = [&](const char* call, const char* what) {
    EXPECT_LT(i, trace.size());
    if (i >= trace.size()) return;
    EXPECT_EQ(trace[i].call, call) << "call " << i + 1 << ", " << what;
    places.emplace_back(what);
    ++i;
  };
  // The settings file is read before anything is written.
  for (; i < trace.size() && trace[i].call != "Close"; ++i) places.emplace_back("run");
  take("Close", "run");
  take("FullPath", "table path");
  take("Open", "table open");
  take("Truncate", "table cut");
  take("Write", "table header");
  // The run, up to the close of its report.
  for (int closes = 0; i < trace.size() && closes < 2; ++i) {
    if (trace[i].call == "Close") ++closes;
    places.emplace_back("run");
  }
  take("FullPath", "particle path");
  take("Write", "rows");
  take("Write", "line");
  take("Close", "table close");
  take("FullPath", "picture path");
  take("Open", "picture open");
  take("Write", "picture write");
  take("Close", "picture close");
  take("Rename", "picture rename");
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

    // What each place of the outputs ends in.
    std::string err, out = normal.out, table = normal.table, picture = normal.picture;
    int status = 4;
    const bool asking =
        place == "table path" || place == "picture path" || place == "particle path";
    // The picture goes through a file beside it, which nothing leaves behind.
    EXPECT_EQ(run.strayFiles, "");
    if (asking && !thrown) {
      status = 0;
    } else if (place == "table path" || place == "table open" || place == "table cut") {
      err = thrown ? internal
                   : diagnostic(place == "table cut" ? "write failure" : "cannot open",
                                "FOLDER/d.csv", place == "table cut" ? noSpace : ioError);
      status = thrown ? 70 : place == "table cut" ? 4 : 2;
      out = "", table = earlierTable, picture = earlierPicture;
    } else if (place == "table header") {
      err = thrown ? internal : diagnostic("write failure", "FOLDER/d.csv", noSpace);
      status = thrown ? 70 : 4;
      out = "", table = "", picture = earlierPicture;
    } else if (place == "particle path" || place == "rows") {
      err = thrown ? internal : diagnostic("write failure", "FOLDER/d.csv", noSpace);
      status = thrown ? 70 : 4;
      out = "", table = header, picture = earlierPicture;
    } else if (place == "line") {
      err = thrown ? internal : diagnostic("write failure", "standard output", noSpace);
      status = thrown ? 70 : 4;
      out = "", picture = earlierPicture;
    } else if (place == "table close") {
      // The picture is still drawn.
      err = thrown ? internal : diagnostic("write failure", "FOLDER/d.csv", ioError);
      status = thrown ? 70 : 4;
    } else if (place == "picture path" || place == "picture open") {
      err = thrown ? internal : diagnostic("cannot open", "FOLDER/p.svg", ioError);
      status = thrown ? 70 : 2;
      picture = earlierPicture;
    } else if (place == "picture write") {
      err = thrown ? internal : diagnostic("write failure", "FOLDER/p.svg", noSpace);
      status = thrown ? 70 : 4;
      picture = earlierPicture;
    } else if (place == "picture close" || place == "picture rename") {
      err = thrown ? internal : diagnostic("write failure", "FOLDER/p.svg", ioError);
      status = thrown ? 70 : 4;
      picture = earlierPicture;
    } else {
      ADD_FAILURE() << "no expectation for " << place;
    }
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
