// A particle file that changes while a batch runs: the program is held
// (SIGSTOP from the counting fault point) at one of its calls, the file is
// rewritten or appended to, and the program goes on. A file changed while a
// run reads it fails that run; one rewritten between two runs is read again
// by the second, even where its size and time of last write are put back,
// and the report page lists each version with its own digest and the runs
// that read it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "faulty_run.h"
#include "fixtures.h"
#include "page_tables.h"
#include "picture_checks.h"
#include "run_uvred.h"

namespace {

std::string sha256Of(const std::string& path) {
  const CommandResult sum = runCommand("sha256sum '" + path + "'");
  return sum.status == 0 ? sum.out.substr(0, 64) : "";
}

// The first call of the second run: its tables are created first, as many
// as the first run's.
long firstCallOfTheSecondRun(const std::vector<LoggedCall>& trace) {
  long allocations = 0;
  for (const LoggedCall& call : trace) allocations += call.call == "Allocate";
  long seen = 0;
  for (std::size_t i = 0; i < trace.size(); ++i)
    if (trace[i].call == "Allocate" && ++seen == allocations / 2 + 1)
      return static_cast<long>(i + 1);
  return 0;
}

struct TwoRuns {
  TemporaryFolder folder;
  std::vector<std::string> arguments = {"--report", "page.html", "a.txt", "b.txt"};

  explicit TwoRuns(const std::string& particles) {
    for (const char* run : {"a", "b"}) {
      Settings settings;
      settings.reportFile = std::string(run) + ".red";
      writeFile(folder.file(std::string(run) + ".txt"), settingsFile(settings));
    }
    writeFile(folder.file("output.dpm"), particles);
  }
  FaultyRun run(long k, const std::function<void()>& whileStopped) {
    return runFaulty(UVRED_FAULTY_PATH, folder, arguments, "", k, false, SIGSTOP, whileStopped);
  }
};

const std::string firstVersion = uniformRealizations({{3, "100"}, {2, "300"}});

TEST(ChangedFile, RewrittenBetweenTwoRunsIsListedAsTwoVersions) {
  if (runCommand("command -v sha256sum").status != 0) GTEST_SKIP() << "no sha256sum";
  TwoRuns scene(firstVersion);
  const FaultyRun normal = scene.run(0, nullptr);
  ASSERT_EQ(normal.status, 0) << normal.err;
  const long k = firstCallOfTheSecondRun(normal.log);
  ASSERT_GT(k, 0);
  const std::string secondVersion = uniformRealizations({{4, "100"}, {2, "300"}});
  std::string firstDigest;
  writeFile(scene.folder.file("output.dpm"), firstVersion);
  const FaultyRun run = scene.run(k, [&] {
    firstDigest = sha256Of(scene.folder.file("output.dpm"));
    writeFile(scene.folder.file("output.dpm"), secondVersion);
  });
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "a.txt: 2 realizations of 2 to 3 particles: RED 200 J/m^2 +- 1270.6 (95%)\n"
            "b.txt: 2 realizations of 2 to 4 particles: RED 200 J/m^2 +- 1270.6 (95%)\n");
  const PageRows files = pageParticleFiles(readFile(scene.folder.file("page.html")));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0][2], std::to_string(firstVersion.size()));
  EXPECT_EQ(files[0][4], "5");
  EXPECT_EQ(files[0][5], firstDigest);
  EXPECT_EQ(files[0][6], "a.txt");
  EXPECT_EQ(files[1][2], std::to_string(secondVersion.size()));
  EXPECT_EQ(files[1][4], "6");
  EXPECT_EQ(files[1][5], sha256Of(scene.folder.file("output.dpm")));
  EXPECT_EQ(files[1][6], "b.txt");
}

// The time of last write put back, the size the same: only the time of the
// last status change tells, which no program can put back. The second run
// reads the file again instead of taking over the first run's figures.
TEST(ChangedFile, RewriteOfTheSameSizeWithItsTimePutBackIsReadAgain) {
  TwoRuns scene(firstVersion);
  scene.arguments = {"a.txt", "b.txt"};
  const FaultyRun normal = scene.run(0, nullptr);
  ASSERT_EQ(normal.status, 0) << normal.err;
  const long k = firstCallOfTheSecondRun(normal.log);
  ASSERT_GT(k, 0);
  const std::string sameSize = uniformRealizations({{3, "200"}, {2, "300"}});
  ASSERT_EQ(sameSize.size(), firstVersion.size());
  const std::string path = scene.folder.file("output.dpm");
  const FaultyRun run = scene.run(k, [&] {
    const auto written = std::filesystem::last_write_time(path);
    writeFile(path, sameSize);
    std::filesystem::last_write_time(path, written);
  });
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "a.txt: 2 realizations of 2 to 3 particles: RED 200 J/m^2 +- 1270.6 (95%)\n"
            "b.txt: 2 realizations of 2 to 3 particles: RED 250 J/m^2 +- 635.3 (95%)\n");
}

// Records appended while the run reads the file (as a solver still writing
// it would): the run's figures would be of no one version of the file.
TEST(ChangedFile, AppendedWhileReadFailsTheRun) {
  std::vector<std::pair<int, std::string>> sizes(9, {3000, "100"});
  TwoRuns scene(uniformRealizations(sizes));
  ASSERT_GT(readFile(scene.folder.file("output.dpm")).size(), std::size_t{3} << 20)
      << "several blocks to read";
  Settings settings;
  settings.particleCapacity = "4000";
  settings.reportFile = "a.red";
  writeFile(scene.folder.file("a.txt"), settingsFile(settings));
  writeFile(scene.folder.file("a.red"), "an earlier report\r\n");
  for (const bool dialogue : {false, true}) {
    SCOPED_TRACE(dialogue ? "the dialogue" : "a batch");
    scene.arguments =
        dialogue ? std::vector<std::string>{} : std::vector<std::string>{"--threads", "1", "a.txt"};
    const std::string input = dialogue ? "a.txt\n\n" : "";
    const FaultyRun normal =
        runFaulty(UVRED_FAULTY_PATH, scene.folder, scene.arguments, input, 0, false);
    ASSERT_EQ(normal.status, 0) << normal.err;
    // The second read of the particle file, whose first is the first read
    // after the tables are created.
    long k = 0;
    for (std::size_t i = 0, allocated = 0, reads = 0; i < normal.log.size() && k == 0; ++i) {
      allocated += normal.log[i].call == "Allocate";
      if (allocated > 0 && normal.log[i].call == "Read" && ++reads == 2)
        k = static_cast<long>(i + 1);
    }
    ASSERT_GT(k, 0);
    writeFile(scene.folder.file("a.red"), "an earlier report\r\n");
    const FaultyRun run =
        runFaulty(UVRED_FAULTY_PATH, scene.folder, scene.arguments, input, k, false, SIGSTOP, [&] {
          const std::string more = record("1.1e-01 2.0e-01 9.5e-01", "100");
          writeFile(scene.folder.file("output.dpm"),
                    readFile(scene.folder.file("output.dpm")) + more);
        });
    EXPECT_EQ(run.err, std::string("uvred: ") + (dialogue ? "" : "a.txt: ") +
                           "read failure: FOLDER/output.dpm: the file changed while it was read\n");
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(readFile(scene.folder.file("a.red")), "an earlier report\r\n");
    writeFile(scene.folder.file("output.dpm"), uniformRealizations(sizes));
  }
}

}  // namespace
