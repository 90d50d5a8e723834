// The signal sweep: a batch of two runs with every output (a summary
// table, a distribution table, a picture and a report page) is sent SIGTERM
// at its k-th operating-system call, for every k. Wherever the signal
// comes, the batch ends with the interrupt's diagnostic and status, and
// every file is as it was before the batch or whole as the batch without
// the signal leaves it (a file that was not there is not there, or whole),
// with no file left beside it.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>

#include "faulty_run.h"
#include "fixtures.h"
#include "run_uvred.h"

namespace {

// Every file of the scene: what it holds, or nothing for a file not there.
using Files = std::map<std::string, std::optional<std::string>>;

const char* const sceneNames[] = {"a.txt", "b.txt", "output.dpm", "a.red",    "b.red",
                                  "s.csv", "d.csv", "p.svg",      "page.html"};

struct Outcome : FaultyRun {
  Files before;
  Files after;
  std::string strayFiles;
};

// The page names the particle file by its full path: FOLDER for the
// scene's folder, which differs from scene to scene; and the time it was
// made, which is left out.
Files filesIn(const TemporaryFolder& folder) {
  Files files;
  for (const char* name : sceneNames) {
    if (!fileExists(folder.file(name))) {
      files[name] = std::nullopt;
      continue;
    }
    std::string bytes = readFile(folder.file(name));
    for (std::size_t at; (at = bytes.find(folder.path)) != std::string::npos;)
      bytes.replace(at, folder.path.size(), "FOLDER");
    if (const std::size_t made = bytes.find("<p class=\"made\">"); made != std::string::npos)
      bytes.erase(made, bytes.find('\n', made) - made);
    files[name] = bytes;
  }
  return files;
}

// b.txt's report and the distribution table are not there before.
Outcome runScene(long k) {
  TemporaryFolder folder;
  for (const char* settings : {"a", "b"}) {
    Settings run;
    run.reportFile = std::string(settings) + ".red";
    writeFile(folder.file(std::string(settings) + ".txt"), settingsFile(run));
  }
  writeFile(folder.file("output.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
  // The page shows the particle file's time of last write: the same in
  // every scene.
  const timespec written[2] = {{1700000000, 0}, {1700000000, 0}};
  ::utimensat(AT_FDCWD, folder.file("output.dpm").c_str(), written, 0);
  writeFile(folder.file("a.red"), "an earlier report of a.txt\r\n");
  writeFile(folder.file("s.csv"), "an earlier summary table\r\n");
  writeFile(folder.file("p.svg"), "an earlier picture\n");
  writeFile(folder.file("page.html"), "an earlier page\n");
  Outcome outcome;
  outcome.before = filesIn(folder);
  static_cast<FaultyRun&>(outcome) =
      runFaulty(UVRED_FAULTY_PATH, folder,
                {"--summary", "s.csv", "--distribution", "d.csv", "--plot", "p.svg", "--report",
                 "page.html", "a.txt", "b.txt"},
                "", k, false, SIGTERM);
  outcome.after = filesIn(folder);
  outcome.strayFiles =
      strayFilesIn(folder, std::set<std::string>(std::begin(sceneNames), std::end(sceneNames)));
  return outcome;
}

TEST(SignalSweep, EveryFileIsAsItWasOrWholeAndNothingIsLeftBesideIt) {
  const Outcome normal = runScene(0);
  ASSERT_EQ(normal.status, 0) << normal.err;
  ASSERT_EQ(normal.log.back().call, "End");
  int outputs = 0;
  for (const char* name : sceneNames) {
    ASSERT_TRUE(normal.after.at(name).has_value()) << name;
    outputs += normal.after.at(name) != normal.before.at(name);
  }
  ASSERT_EQ(outputs, 6) << "both reports and the four outputs are rewritten";
  const std::size_t calls = normal.log.size() - 1;
  int replacedSeen = 0;
  for (std::size_t k = 1; k <= calls; ++k) {
    SCOPED_TRACE("SIGTERM at call " + std::to_string(k) + " (" + normal.log[k - 1].call + ")");
    const Outcome run = runScene(static_cast<long>(k));
    EXPECT_EQ(run.err, "uvred: interrupted by SIGTERM\n");
    EXPECT_EQ(run.status, 128 + SIGTERM);
    EXPECT_EQ(run.strayFiles, "");
    for (const char* name : sceneNames) {
      const bool old = run.after.at(name) == run.before.at(name);
      const bool whole = run.after.at(name) == normal.after.at(name);
      EXPECT_TRUE(old || whole) << name << " holds "
                                << run.after.at(name).value_or("nothing: it is not there");
      replacedSeen += !old;
    }
  }
  // The signal came after the renames too, not only while the files were
  // read.
  EXPECT_GT(replacedSeen, 0);
}

}  // namespace
