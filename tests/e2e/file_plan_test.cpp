// Which files a batch may write: every file it would touch is listed with
// its role before anything is opened for writing, and a file that two roles
// would write, or that one would write while a run reads it, refuses the
// whole batch with every file as it was. A table of clashes (each pair of
// roles, through links, "./", "..", the standard streams and, on Windows,
// a second spelling), what must not clash, and what follows from the plan:
// names read whole and beside their settings file, a picture written whole
// and a table that ends in a complete row.
#include <gtest/gtest.h>

#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

// Every file under the folder with its bytes, a symbolic link by its
// target, so that "every file as it was" is one comparison.
std::map<std::string, std::string> contentsOf(const std::string& root,
                                              const std::string& under = "") {
  std::map<std::string, std::string> contents;
  DIR* listing = ::opendir((root + "/" + under).c_str());
  if (listing == nullptr) return contents;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string relative = under.empty() ? name : under + "/" + name;
    const std::string path = root + "/" + relative;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) continue;
    if (S_ISLNK(status.st_mode)) {
      char target[4096];
      const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
      contents[relative] = "link to " + std::string(target, length > 0 ? std::size_t(length) : 0);
    } else if (S_ISDIR(status.st_mode)) {
      contents[relative] = "folder";
      for (const auto& [inner, bytes] : contentsOf(root, relative)) contents[inner] = bytes;
    } else {
      contents[relative] = readFile(path);
    }
  }
  ::closedir(listing);
  return contents;
}

Settings settingsOf(const std::string& particles, const std::string& report) {
  Settings settings;
  settings.particleFile = particles;
  settings.reportFile = report;
  return settings;
}

const std::string earlierReport = "an earlier report\r\n";

// Two runs on two particle files, each with an earlier report, and a
// folder for "sub/../" names.
struct Scene : TemporaryFolder {
  Scene() {
    writeFile(file("s1.txt"), settingsFile(settingsOf("p1.dpm", "r1.txt")));
    writeFile(file("s2.txt"), settingsFile(settingsOf("p2.dpm", "r2.txt")));
    writeFile(file("p1.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
    writeFile(file("p2.dpm"), uniformRealizations({{2, "200"}, {2, "400"}}));
    writeFile(file("r1.txt"), earlierReport);
    writeFile(file("r2.txt"), earlierReport);
    ::mkdir(file("sub").c_str(), 0755);
  }
};

// A path as the program under test shows it: on Windows the system takes
// "." and ".." out of a full path; POSIX keeps the name as given.
std::string shownName(const Scene& scene, const std::string& name) {
  if (!windowsProgram()) return scene.file(name);
  std::vector<std::string> parts;
  for (std::size_t at = 0, end; at <= name.size(); at = end + 1) {
    end = std::min(name.find('/', at), name.size());
    const std::string part = name.substr(at, end - at);
    if (part == "..")
      parts.pop_back();
    else if (part != "." && !part.empty())
      parts.push_back(part);
  }
  std::string path = scene.path;
  for (const std::string& part : parts) path += "/" + part;
  return path;
}

enum class Setup { None, HardLink, SymbolicLink, FailingThirdRun, OutputIntoFile, ErrorIntoFile };

struct Clash {
  const char* what;
  std::vector<std::string> arguments;
  std::string s1Report = "r1.txt";  // the report s1.txt names
  std::string s2Report = "r2.txt";
  Setup setup = Setup::None;
  std::string streamFile;  // for OutputIntoFile and ErrorIntoFile
  std::string refused;     // the file named as refused, as given, or "standard output"
  std::string reason;
  bool posixOnly = false;    // a name that Windows does not have
  bool windowsOnly = false;  // a second spelling, which POSIX tells apart
};

// One row a line or two, as a table reads.
// clang-format off
const Clash clashes[] = {
    // A table, or the picture, on a file the batch reads.
    {"summary table on a settings file", {"--summary", "s1.txt", "s1.txt", "s2.txt"}, "r1.txt",
     "r2.txt", Setup::None, "", "s1.txt", "it is the settings file s1.txt"},
    {"summary table on another run's particle file", {"--summary", "p2.dpm", "s1.txt", "s2.txt"},
     "r1.txt", "r2.txt", Setup::None, "", "p2.dpm", "it is the particle file p2.dpm of s2.txt"},
    {"distribution table on the run's own particle file",
     {"--distribution", "p1.dpm", "s1.txt"}, "r1.txt", "r2.txt", Setup::None, "", "p1.dpm",
     "it is the particle file p1.dpm of s1.txt"},
    {"summary table on a particle file through ./", {"--summary", "./p2.dpm", "s1.txt", "s2.txt"},
     "r1.txt", "r2.txt", Setup::None, "", "./p2.dpm", "it is the particle file p2.dpm of s2.txt"},
    {"summary table on a particle file through a symbolic link",
     {"--summary", "link.dpm", "s1.txt", "s2.txt"}, "r1.txt", "r2.txt", Setup::SymbolicLink, "",
     "link.dpm", "it is the particle file p2.dpm of s2.txt"},
    {"picture on the particle file of a run that fails before it",
     {"--plot", "p2.dpm", "s1.txt", "s3.txt"}, "r1.txt", "r2.txt", Setup::FailingThirdRun, "",
     "p2.dpm", "it is the particle file p2.dpm of s3.txt"},
    // A report on a file the batch reads.
    {"report on a later run's particle file", {"s1.txt", "s2.txt"}, "p2.dpm", "r2.txt",
     Setup::None, "", "p2.dpm", "it is the particle file p2.dpm of s2.txt"},
    {"report on an earlier run's particle file", {"s1.txt", "s2.txt"}, "r1.txt", "p1.dpm",
     Setup::None, "", "p1.dpm", "it is the particle file p1.dpm of s1.txt"},
    {"report on a particle file through a hard link", {"s1.txt", "s2.txt"}, "hard.dpm", "r2.txt",
     Setup::HardLink, "", "hard.dpm", "it is the particle file p2.dpm of s2.txt"},
    {"report on a particle file through a symbolic link", {"s1.txt", "s2.txt"}, "link.dpm",
     "r2.txt", Setup::SymbolicLink, "", "link.dpm", "it is the particle file p2.dpm of s2.txt"},
    {"report on a particle file through ./", {"s1.txt", "s2.txt"}, "\"./p2.dpm\"", "r2.txt",
     Setup::None, "", "./p2.dpm", "it is the particle file p2.dpm of s2.txt"},
    {"report on a particle file through ..", {"s1.txt", "s2.txt"}, "\"sub/../p2.dpm\"", "r2.txt",
     Setup::None, "", "sub/../p2.dpm", "it is the particle file p2.dpm of s2.txt"},
    {"report on the run's own particle file", {"s1.txt"}, "p1.dpm", "r2.txt", Setup::None, "",
     "p1.dpm", "it is the particle file p1.dpm of s1.txt"},
    {"report on another settings file", {"s1.txt", "s2.txt"}, "s2.txt", "r2.txt", Setup::None, "",
     "s2.txt", "it is the settings file s2.txt"},
    {"report on the run's own settings file", {"s1.txt"}, "s1.txt", "r2.txt", Setup::None, "",
     "s1.txt", "it is the settings file s1.txt"},
    // Two writers.
    {"two runs on one report", {"s1.txt", "s2.txt"}, "r.txt", "r.txt", Setup::None, "", "r.txt",
     "it is the report file r.txt of s1.txt"},
    {"two runs on one report that is not there yet, by two names", {"s1.txt", "s2.txt"},
     "new.txt", "\"sub/../new.txt\"", Setup::None, "", "sub/../new.txt",
     "it is the report file new.txt of s1.txt"},
    {"report on the summary table", {"--summary", "r1.txt", "s1.txt"}, "r1.txt", "r2.txt",
     Setup::None, "", "r1.txt", "it is the summary table"},
    {"report on the distribution table", {"--distribution", "r2.txt", "s2.txt"}, "r1.txt",
     "r2.txt", Setup::None, "", "r2.txt", "it is the distribution table"},
    {"report on the picture", {"--plot", "r1.txt", "s1.txt"}, "r1.txt", "r2.txt", Setup::None, "",
     "r1.txt", "it is the picture"},
    {"summary and distribution table on one file",
     {"--summary", "x.csv", "--distribution", "x.csv", "s1.txt"}, "r1.txt", "r2.txt",
     Setup::None, "", "x.csv", "it is the summary table"},
    {"summary and distribution table on one new file through ./",
     {"--summary", "x.csv", "--distribution", "./x.csv", "s1.txt"}, "r1.txt", "r2.txt",
     Setup::None, "", "./x.csv", "it is the summary table"},
    {"picture on the summary table", {"--summary", "x.csv", "--plot", "x.csv", "s1.txt"}, "r1.txt",
     "r2.txt", Setup::None, "", "x.csv", "it is the summary table"},
    {"picture on the distribution table",
     {"--distribution", "x.csv", "--plot", "sub/../x.csv", "s1.txt"}, "r1.txt", "r2.txt",
     Setup::None, "", "sub/../x.csv", "it is the distribution table"},
    // The outputs after the tables, on files the batch reads and on each other.
    {"results file on a particle file through a hard link", {"--json", "hard.dpm", "s1.txt",
     "s2.txt"}, "r1.txt", "r2.txt", Setup::HardLink, "", "hard.dpm",
     "it is the particle file p2.dpm of s2.txt"},
    {"results file on a settings file through ..", {"--json", "sub/../s1.txt", "s1.txt"},
     "r1.txt", "r2.txt", Setup::None, "", "sub/../s1.txt", "it is the settings file s1.txt"},
    {"convergence table on the run's particle file through ./",
     {"--convergence", "./p1.dpm", "s1.txt"}, "r1.txt", "r2.txt", Setup::None, "", "./p1.dpm",
     "it is the particle file p1.dpm of s1.txt"},
    {"histogram table on a particle file through a symbolic link",
     {"--histogram", "link.dpm", "s1.txt", "s2.txt"}, "r1.txt", "r2.txt", Setup::SymbolicLink, "",
     "link.dpm", "it is the particle file p2.dpm of s2.txt"},
    {"report on the results file", {"--json", "r1.txt", "s1.txt"}, "r1.txt", "r2.txt",
     Setup::None, "", "r1.txt", "it is the results file"},
    {"results file on the summary table", {"--summary", "x.csv", "--json", "x.csv", "s1.txt"},
     "r1.txt", "r2.txt", Setup::None, "", "x.csv", "it is the summary table"},
    {"histogram and convergence table on one file",
     {"--histogram", "x.csv", "--convergence", "./x.csv", "s1.txt"}, "r1.txt", "r2.txt",
     Setup::None, "", "x.csv", "it is the convergence table"},
    {"histogram table on standard output", {"--histogram", "h.csv", "s1.txt"}, "r1.txt", "r2.txt",
     Setup::OutputIntoFile, "h.csv", "h.csv", "it is standard output"},
    // The standard streams.
    {"report on standard output", {"s1.txt"}, "r1.txt", "r2.txt", Setup::OutputIntoFile,
     "r1.txt", "r1.txt", "it is standard output"},
    {"report on standard error", {"s1.txt"}, "r1.txt", "r2.txt", Setup::ErrorIntoFile, "r1.txt",
     "r1.txt", "it is standard error"},
    {"summary table on standard output", {"--summary", "sum.csv", "s1.txt"}, "r1.txt", "r2.txt",
     Setup::OutputIntoFile, "sum.csv", "sum.csv", "it is standard output"},
    {"summary table on /dev/stdout", {"--summary", "/dev/stdout", "s1.txt"}, "r1.txt", "r2.txt",
     Setup::None, "", "/dev/stdout", "it is standard output", true},
    {"standard output on a settings file", {"s1.txt"}, "r1.txt", "r2.txt", Setup::OutputIntoFile,
     "s1.txt", "standard output", "it is the settings file s1.txt"},
    // On Windows a name in another case, or its short form, is the same file.
    {"summary table on a particle file in capitals", {"--summary", "P2.DPM", "s1.txt", "s2.txt"},
     "r1.txt", "r2.txt", Setup::None, "", "P2.DPM", "it is the particle file p2.dpm of s2.txt",
     false, true},
    {"two tables on one new file in two cases",
     {"--summary", "x.csv", "--distribution", "X.CSV", "s1.txt"}, "r1.txt", "r2.txt",
     Setup::None, "", "X.CSV", "it is the summary table", false, true},
};
// clang-format on

TEST(FilesWritten, ClashRefusesTheWholeBatchWithEveryFileAsItWas) {
  for (const Clash& c : clashes) {
    SCOPED_TRACE(c.what);
    if ((c.posixOnly && windowsProgram()) || (c.windowsOnly && !windowsProgram())) continue;
    Scene scene;
    writeFile(scene.file("s1.txt"), settingsFile(settingsOf("p1.dpm", c.s1Report)));
    writeFile(scene.file("s2.txt"), settingsFile(settingsOf("p2.dpm", c.s2Report)));
    if (c.setup == Setup::HardLink) {
      ASSERT_EQ(::link(scene.file("p2.dpm").c_str(), scene.file("hard.dpm").c_str()), 0);
    }
    if (c.setup == Setup::SymbolicLink) {
      ASSERT_EQ(::symlink("p2.dpm", scene.file("link.dpm").c_str()), 0);
    }
    if (c.setup == Setup::FailingThirdRun) {
      Settings failing = settingsOf("p2.dpm", "r3.txt");
      failing.coefficientA = "A";  // a value error after the particle file's name
      writeFile(scene.file("s3.txt"), settingsFile(failing));
    }
    RunOptions options;
    options.arguments = c.arguments;
    if (c.setup == Setup::OutputIntoFile || c.setup == Setup::ErrorIntoFile) {
      // As the shell would have it before the program starts.
      if (!fileExists(scene.file(c.streamFile))) writeFile(scene.file(c.streamFile), "");
      (c.setup == Setup::OutputIntoFile ? options.outputFile : options.errorFile) =
          scene.file(c.streamFile);
    }
    std::map<std::string, std::string> before = contentsOf(scene.path);
    const RunResult run = runUvred(scene.path, "", options);
    const std::string refused = c.refused == "standard output" ? c.refused
                                : c.refused[0] == '/'          ? c.refused
                                                               : shownName(scene, c.refused);
    const std::string expected = diagnostic("cannot open", refused, c.reason);
    if (c.setup == Setup::ErrorIntoFile) {
      EXPECT_EQ(run.err, "");
      before[c.streamFile] += expected;  // where the diagnostic was sent
    } else {
      EXPECT_EQ(run.err, expected);
    }
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(contentsOf(scene.path), before);
  }
}

// Reading one file in two roles is no clash, nor is writing the same report
// again from the same settings file, nor two streams on one file (2>&1),
// nor several outputs on a device that keeps nothing.
TEST(FilesWritten, WhatIsNoClashRunsAsEver) {
  const std::string line1 =
      "s1.txt: 2 realizations of 2 to 3 particles: RED 200 J/m^2 +- 1270.6 (95%)\n";
  {
    Scene scene;
    const RunResult run = runUvredWith(scene.path, {"s1.txt", "s1.txt", "./s1.txt"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, line1 + line1 + "./" + line1);
    EXPECT_EQ(run.status, 0);
  }
  {
    Scene scene;
    writeFile(scene.file("s2.txt"), settingsFile(settingsOf("p1.dpm", "r2.txt")));
    const RunResult run = runUvredWith(scene.path, {"s1.txt", "s2.txt"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(scene.file("r1.txt")), readFile(scene.file("r2.txt")));
  }
  {
    Scene scene;
    RunOptions options;
    options.arguments = {"s1.txt", "missing.txt"};
    options.outputFile = scene.file("log.txt");
    options.errorFile = scene.file("log.txt");
    const RunResult run = runUvred(scene.path, "", options);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(readFile(scene.file("log.txt")),
              line1 +
                  runDiagnostic("missing.txt", "file not found", scene.file("missing.txt"),
                                "No such file or directory") +
                  "missing.txt: failed: file not found\n");
  }
  if (!windowsProgram()) {
    Scene scene;
    const RunResult run = runUvredWith(
        scene.path, {"-q", "--summary", "/dev/null", "--distribution", "/dev/null", "s1.txt"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

// In the dialogue a report that is standard output would get the console's
// lines between its own: it is refused and left alone, and only the console
// lines that the user sent there land in it.
TEST(FilesWritten, DialogueRefusesAReportThatIsAStandardStream) {
  for (const bool intoError : {false, true}) {
    SCOPED_TRACE(intoError ? "standard error" : "standard output");
    Scene scene;
    writeFile(scene.file("run.txt"), settingsFile(settingsOf("p1.dpm", "r1.txt")));
    RunOptions options;
    (intoError ? options.errorFile : options.outputFile) = scene.file("r1.txt");
    const RunResult run = runUvred(scene.path, "run.txt\n\n", options);
    const std::string expected =
        diagnostic("cannot open", scene.file("r1.txt"),
                   intoError ? "it is standard error" : "it is standard output");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(readFile(scene.file("r1.txt")),
              earlierReport + (intoError ? expected : explanationLines()));
    EXPECT_EQ(intoError ? run.out : run.err, intoError ? explanationLines() : expected);
  }
}

// Names in a settings file are the settings file's own: relative to its
// folder, and whole.
TEST(FilesWritten, BatchTakesEachCaseFromItsOwnFolder) {
  TemporaryFolder folder;
  for (const char* sub : {"caseA", "caseB"}) ::mkdir(folder.file(sub).c_str(), 0755);
  Settings ms2 = settingsOf("output.dpm", "ms2_report.txt");
  writeFile(folder.file("caseA/ms2.txt"), settingsFile(ms2));
  writeFile(folder.file("caseB/ms2.txt"), settingsFile(ms2));
  writeFile(folder.file("caseA/output.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
  writeFile(folder.file("caseB/output.dpm"), uniformRealizations({{2, "200"}, {2, "400"}}));
  const RunResult run = runUvredWith(folder.file("caseA"), {"ms2.txt", "../caseB/ms2.txt"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "ms2.txt: 2 realizations of 2 to 3 particles: RED 200 J/m^2 +- 1270.6 (95%)\n"
            "../caseB/ms2.txt: 2 realizations of 2 particles: RED 300 J/m^2 +- 1270.6 (95%)\n");
  EXPECT_EQ(run.status, 0);
  const std::string header = "Realization, Particles, log_Inactivation(log(No/N)), RED\r\n";
  const std::string block =
      "-----------------------------------------------------------\r\n"
      "Number of realizations =     2\r\n"
      "t-value = 12.706\r\n";
  EXPECT_EQ(readFile(folder.file("caseA/ms2_report.txt")),
            header +
                "    1,      3,   1.0000E+00,   1.0000E+02\r\n"
                "    2,      2,   3.0000E+00,   3.0000E+02\r\n" +
                block +
                "Mean RED =   2.0000E+02 J/m^2\r\n"
                "Standard Deviation of RED =   1.4142E+02\r\n"
                "Standard Error of RED =   1.0000E+02\r\n"
                "95% confidence interval (plus/minus) =   1.2706E+03\r\n");
  EXPECT_EQ(readFile(folder.file("caseB/ms2_report.txt")),
            header +
                "    1,      2,   2.0000E+00,   2.0000E+02\r\n"
                "    2,      2,   4.0000E+00,   4.0000E+02\r\n" +
                block +
                "Mean RED =   3.0000E+02 J/m^2\r\n"
                "Standard Deviation of RED =   1.4142E+02\r\n"
                "Standard Error of RED =   1.0000E+02\r\n"
                "95% confidence interval (plus/minus) =   1.2706E+03\r\n");
}

TEST(FilesWritten, BatchReadsNamesWholeWhereTheDialogueCutsThemAtForty) {
  const std::string longName = "results/ms2_report_for_reactor_case_17_long.txt";
  const std::string otherName = "results/ms2_report_for_reactor_case_17_long_2.txt";
  const std::string cut = longName.substr(0, 40);
  ASSERT_EQ(cut, otherName.substr(0, 40));
  {
    Scene scene;
    ::mkdir(scene.file("results").c_str(), 0755);
    writeFile(scene.file("s1.txt"), settingsFile(settingsOf("p1.dpm", "\"" + longName + "\"")));
    writeFile(scene.file("s2.txt"), settingsFile(settingsOf("p1.dpm", "\"" + otherName + "\"")));
    const RunResult run = runUvredWith(scene.path, {"-q", "s1.txt", "s2.txt"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(fileExists(scene.file(longName)));
    EXPECT_TRUE(fileExists(scene.file(otherName)));
    EXPECT_FALSE(fileExists(scene.file(cut)));
    EXPECT_EQ(readFile(scene.file(longName)), readFile(scene.file(otherName)));
  }
  {
    Scene scene;
    ::mkdir(scene.file("results").c_str(), 0755);
    writeFile(scene.file("run.txt"), settingsFile(settingsOf("p1.dpm", "\"" + longName + "\"")));
    const RunResult run = runUvred(scene.path, "run.txt\n\n");
    EXPECT_EQ(run.err,
              warningLine(scene.file("run.txt"),
                          "line 7: the name \"" + longName +
                              "\" is longer than 40 characters and is taken as \"" + cut + "\""));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(fileExists(scene.file(cut)));
    EXPECT_FALSE(fileExists(scene.file(longName)));
  }
}

// ulimit -f: a write beyond the limit fails as a full disk does (the
// signal it sends would end the program with a table cut mid-row), and
// every earlier output stays as it was, with nothing beside it.
TEST(FilesWritten, FileSizeLimitLeavesTheEarlierTableAndPicture) {
  if (windowsProgram()) GTEST_SKIP() << "a file size limit would reach wine's own files too";
  const std::string earlierPicture = "an earlier picture\n";
  Scene scene;
  RunOptions options;
  options.arguments = {"-q", "--distribution", "d.csv", "s1.txt", "s1.txt", "s2.txt"};
  RunResult run = runUvred(scene.path, "", options);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string rows = readFile(scene.file("d.csv"));
  const std::size_t lastRun = rows.find("s2.txt,");
  ASSERT_NE(lastRun, std::string::npos);
  ASSERT_GT(lastRun, readFile(scene.file("r2.txt")).size()) << "the reports must fit";
  options.fileSizeLimit = static_cast<long>(lastRun + 40);  // into the last run's first row
  std::map<std::string, std::string> before = contentsOf(scene.path);
  run = runUvred(scene.path, "", options);
  EXPECT_EQ(run.err, diagnostic("write failure", scene.file("d.csv"), "File too large"));
  EXPECT_EQ(run.status, 4);
  // The reports are written anew with the same bytes.
  EXPECT_EQ(contentsOf(scene.path), before);

  writeFile(scene.file("p.svg"), earlierPicture);
  options.arguments = {"-q", "--plot", "p.svg", "s1.txt"};
  options.fileSizeLimit = 2000;  // above the report, below the picture
  before = contentsOf(scene.path);
  run = runUvred(scene.path, "", options);
  EXPECT_EQ(run.err, diagnostic("write failure", scene.file("p.svg"), "File too large"));
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(contentsOf(scene.path), before);
}

}  // namespace
