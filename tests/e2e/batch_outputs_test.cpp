// What a batch writes besides the reports, where it meets the world: a
// summary table that cannot be opened or written, a table that would
// destroy a file it must keep, an interrupt between two runs, and the
// progress line that standard error shows when it is a terminal.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

const std::string header =
    "settings,particle_file,report_file,model,A,B,unit,realizations,particles,min_particles,"
    "max_particles,mean_red,sd_red,se_red,t,ci95,sensitivity,status\r\n";
const std::string goodRow =
    "good.txt,output.dpm,red.txt,2,0,0.01,J/m^2,2,5,2,3,200,141.42136,100,12.706,1270.6,10,ok\r\n";
const std::string goodLine =
    "good.txt: 2 realizations of 2 to 3 particles: RED 200 J/m^2 +- 1270.6 (95%)\n";

TEST(SummaryTable, ThatCannotBeOpenedEndsTheBatchBeforeAnyRun) {
  GoodRunFolder folder;
  const RunResult run = runUvredWith(folder.path, {"--summary", "no/s.csv", "good.txt"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            diagnostic("file not found", folder.file("no/s.csv"), "No such file or directory"));
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
}

TEST(SummaryTable, NamedLikeASettingsFileIsRefusedAndTheFileKept) {
  GoodRunFolder folder;
  const std::string settings = readFile(folder.file("good.txt"));
  const RunResult run = runUvredWith(folder.path, {"--summary", "good.txt", "good.txt"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            diagnostic("cannot open", folder.file("good.txt"), "it is the settings file good.txt"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.file("good.txt")), settings);
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
}

// Every output is opened and checked before any is emptied, so a refused
// one leaves the others as they were.
TEST(SummaryTable, OutputRefusedAfterItIsKeptAsItWas) {
  const std::string earlier = "an earlier table\r\n";
  const struct {
    std::vector<std::string> arguments;
    std::string kind, file, reason;
  } cases[] = {
      {{"--summary", "s.csv", "--distribution", "no/d.csv", "good.txt"},
       "file not found",
       "no/d.csv",
       "No such file or directory"},
      {{"--summary", "s.csv", "--plot", "good.txt", "good.txt"},
       "cannot open",
       "good.txt",
       "it is the settings file good.txt"},
      // The picture is written after the runs, but a folder that is not
      // there could never take it.
      {{"--summary", "s.csv", "--plot", "no/p.svg", "good.txt"},
       "file not found",
       "no/p.svg",
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    GoodRunFolder folder;
    writeFile(folder.file("s.csv"), earlier);
    const RunResult run = runUvredWith(folder.path, c.arguments);
    EXPECT_EQ(run.err, diagnostic(c.kind, folder.file(c.file), c.reason));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(readFile(folder.file("s.csv")), earlier);
    EXPECT_FALSE(fileExists(folder.file("red.txt")));
  }
}

// A report is cut after its header: one named like a settings file or the
// table of the batch would destroy it, so the batch is refused before it
// writes anything.
TEST(Batch, ReportThatIsAnotherSettingsFileIsRefusedBeforeAnyRun) {
  GoodRunFolder folder;
  Settings settings;
  settings.reportFile = "good.txt";
  writeFile(folder.file("onto.txt"), settingsFile(settings));
  const std::string kept = readFile(folder.file("good.txt"));
  const RunResult run = runUvredWith(folder.path, {"onto.txt", "good.txt"});
  EXPECT_EQ(run.err,
            diagnostic("cannot open", folder.file("good.txt"), "it is the settings file good.txt"));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.file("good.txt")), kept);
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
}

TEST(SummaryTable, ReportThatIsTheTableIsRefusedBeforeAnyRun) {
  GoodRunFolder folder;
  Settings settings;
  settings.reportFile = "s.csv";
  writeFile(folder.file("onto.txt"), settingsFile(settings));
  writeFile(folder.file("s.csv"), "an earlier table\r\n");
  const RunResult run = runUvredWith(folder.path, {"--summary", "s.csv", "onto.txt", "good.txt"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, diagnostic("cannot open", folder.file("s.csv"), "it is the summary table"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.file("s.csv")), "an earlier table\r\n");
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
}

TEST(SummaryTable, ThatCannotBeWrittenEndsTheBatch) {
  GoodRunFolder folder;
  const RunResult run = runUvredWith(folder.path, {"--summary", "/dev/full", "good.txt"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, diagnostic("write failure", "/dev/full", "No space left on device"));
  EXPECT_EQ(run.status, 4);
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
}

TEST(SummaryTable, DeviceNeedsNoEmptying) {
  GoodRunFolder folder;
  const RunResult run = runUvredWith(folder.path, {"--summary", "/dev/null", "good.txt"});
  EXPECT_EQ(run.out, goodLine);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// The table is put in place only once the batch has ended: an interrupt
// leaves the earlier table as it was, and no report that a run created.
TEST(SummaryTable, InterruptLeavesTheEarlierTableAndNothingBesideIt) {
  GoodRunFolder folder;
  Settings held;
  held.particleFile = "held.dpm";
  held.reportFile = "held.txt";
  writeFile(folder.file("held.txt.settings"), settingsFile(held));
  writeFile(folder.file("s.csv"), "an earlier table\r\n");
  // A FIFO that a writer holds open without writing holds the second run in
  // its first read, with its report opened (and so created), for as long as
  // the test likes.
  ASSERT_EQ(::mkfifo(folder.file("held.dpm").c_str(), 0644), 0);
  const int writer = ::open(folder.file("held.dpm").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  RunOptions options;
  options.arguments = {"--summary", "s.csv", "good.txt", "held.txt.settings", "good.txt"};
  Child child = startUvred(folder.path, options);
  ASSERT_TRUE(waitForOutput(child, goodLine));
  ::kill(child.pid, SIGINT);
  const RunResult run = finishUvred(child);
  ::close(writer);
  EXPECT_EQ(run.out, goodLine);
  // Under wine SIGINT reaches the program as Ctrl+C.
  EXPECT_EQ(run.err,
            windowsProgram() ? "uvred: interrupted by Ctrl+C\n" : "uvred: interrupted by SIGINT\n");
  EXPECT_EQ(run.status, 128 + SIGINT);
  EXPECT_EQ(readFile(folder.file("s.csv")), "an earlier table\r\n");
  // The report the second run created is taken away, and nothing is left
  // beside the table.
  EXPECT_FALSE(fileLeftAfterTheRun(folder.file("held.txt")));
  EXPECT_FALSE(fileLeftAfterTheRun(folder.file("s.csv.part")));
}

// Under wine a terminal is the console that wine draws on it, with its own
// escape sequences around what the program writes.
const char* const wineDrawsItsConsole = "wine draws its console on the terminal in its own way";

RunOptions onTerminal(const std::vector<std::string>& arguments) {
  RunOptions options;
  options.arguments = arguments;
  options.errorToTerminal = true;
  return options;
}

// A particle file read in one block shows the line once, complete, and
// clears it before anything else is written to the terminal.
TEST(Progress, OnATerminalIsDrawnAndClearedInPlace) {
  if (windowsProgram()) GTEST_SKIP() << wineDrawsItsConsole;
  GoodRunFolder folder;
  Settings missing;
  missing.particleFile = "missing.dpm";
  missing.reportFile = "missing_red.txt";
  writeFile(folder.file("missing.txt"), settingsFile(missing));
  const std::string size = std::to_string(readFile(folder.file("output.dpm")).size());
  const RunResult run =
      runUvred(folder.path, "", onTerminal({"good.txt", "missing.txt", "good.txt"}));
  const std::string first = "[1/3] good.txt  " + size + " of " + size + " bytes (100%)";
  const std::string third = "[3/3] good.txt  " + size + " of " + size + " bytes (100%)";
  EXPECT_EQ(run.err, "\r" + first + "\r" + std::string(first.size(), ' ') + "\r" +
                         runDiagnostic("missing.txt", "file not found", folder.file("missing.dpm"),
                                       "No such file or directory") +
                         "\r" + third + "\r" + std::string(third.size(), ' ') + "\r");
  EXPECT_EQ(run.out, goodLine + "missing.txt: failed: file not found\n" + goodLine);
  EXPECT_EQ(run.status, 2);
}

// A study shows the line for each particle file it reads, the file's place
// among the study's files and its name, and clears it before the file's
// warnings and its runs' lines.
TEST(Progress, OfAStudyIsDrawnForEachParticleFileAndCleared) {
  if (windowsProgram()) GTEST_SKIP() << wineDrawsItsConsole;
  TemporaryFolder folder;
  writeFile(folder.file("organisms.csv"), "name,model,A,B\nMS2,1,17.5,1.5\nQbeta,2,0.05,0.0085\n");
  writeFile(folder.file("a.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
  // A suspicious split: a realization under a tenth of the largest.
  writeFile(folder.file("b.dpm"), uniformRealizations({{50, "100"}, {3, "100"}}));
  const std::string a = std::to_string(readFile(folder.file("a.dpm")).size());
  const std::string b = std::to_string(readFile(folder.file("b.dpm")).size());
  const RunResult run = runUvred(
      folder.path, "", onTerminal({"-q", "--organisms", "organisms.csv", "a.dpm", "b.dpm"}));
  const std::string first = "[1/2] a.dpm  " + a + " of " + a + " bytes (100%)";
  const std::string second = "[2/2] b.dpm  " + b + " of " + b + " bytes (100%)";
  EXPECT_EQ(run.err, "\r" + first + "\r" + std::string(first.size(), ' ') + "\r" + "\r" + second +
                         "\r" + std::string(second.size(), ' ') + "\r" +
                         "uvred: b.dpm: warning: realization 2 holds 3 particles, under a tenth "
                         "of the largest 50: the reference position may recur inside a "
                         "realization\n");
  EXPECT_EQ(run.status, 0);
}

// A file of several blocks: the line grows in place, each drawing at least
// as long as the one before or padded over it, until the whole file is read.
TEST(Progress, GrowsOverAFileOfSeveralBlocks) {
  if (windowsProgram()) GTEST_SKIP() << wineDrawsItsConsole;
  GoodRunFolder folder;
  Settings settings;
  settings.particleCapacity = "40000";
  settings.realizationCapacity = "2";
  writeFile(folder.file("big.txt"), settingsFile(settings));
  writeFile(folder.file("output.dpm"), uniformRealizations({{30000, "100"}, {10000, "100"}}));
  const long long bytes = static_cast<long long>(readFile(folder.file("output.dpm")).size());
  ASSERT_GT(bytes, 5000000) << "the file must span several blocks";
  const RunResult run = runUvred(folder.path, "", onTerminal({"big.txt"}));
  EXPECT_EQ(run.status, 0) << run.err;

  std::vector<std::string> parts;
  for (std::size_t begin = 1, end; (end = run.err.find('\r', begin)) != std::string::npos;
       begin = end + 1)
    parts.push_back(run.err.substr(begin, end - begin));
  ASSERT_GE(parts.size(), 3u) << run.err;
  EXPECT_EQ(run.err.front(), '\r');
  EXPECT_EQ(run.err.back(), '\r');
  long long previous = -1;
  std::size_t width = 0;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    // "[1/1] big.txt  <read> of <size> kB (<percent>%)", blanks after it.
    long long read = -1, size = -1, percent = -1;
    int length = 0;
    ASSERT_EQ(std::sscanf(parts[i].c_str(), "[1/1] big.txt  %lld of %lld kB (%lld%%)%n", &read,
                          &size, &percent, &length),
              3)
        << parts[i];
    EXPECT_EQ(parts[i].find_first_not_of(' ', static_cast<std::size_t>(length)), std::string::npos)
        << parts[i];
    EXPECT_EQ(size, bytes / 1000);
    // The percentage comes from the bytes, the kilobytes shown are cut.
    EXPECT_LE(percent * bytes, (read + 1) * 100000);
    EXPECT_GE((percent + 1) * bytes, read * 100000);
    EXPECT_GT(read, previous);
    previous = read;
    EXPECT_GE(parts[i].size(), width) << "a shorter drawing leaves the end of the longer one";
    width = parts[i].size();
  }
  EXPECT_EQ(previous, bytes / 1000);
  EXPECT_EQ(parts[parts.size() - 2].substr(parts[parts.size() - 2].find('(')), "(100%)");
  EXPECT_EQ(parts.back(), std::string(width, ' '));
}

}  // namespace
