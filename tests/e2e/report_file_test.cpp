// The report file across a run: what it holds after the run, whatever it
// held before, and how a report that cannot be written ends the run.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

const std::string header = "Realization, Particles, log_Inactivation(log(No/N)), RED\r\n";
const std::string progress = "Realization:     1\r\nNo._Particles:       2\r\n";

struct ReportRun {
  TemporaryFolder folder;
  RunResult run;
};

// One realization of two particles, model 2 with A = 0 and B = 0.01: the RED
// is the uniform dose and the log inactivation a hundredth of it.
void runOneRealization(ReportRun& r, const Settings& settings, const RunOptions& options = {}) {
  writeFile(r.folder.file("run.txt"), settingsFile(settings));
  writeFile(r.folder.file("output.dpm"), uniformRealizations({{2, "2.5e+02"}}));
  r.run = runUvred(r.folder.path, "run.txt\n\n", options);
}

const std::string oneRealizationConsole = progress +
                                          "Log_Inactivation(No/N) =   2.5000E+00\r\n"
                                          "RED =   2.5000E+02\r\n"
                                          "\r\n" +
                                          closingLines;

TEST(ReportFile, OneRealizationGivesTheHeaderAndOneLine) {
  ReportRun r;
  runOneRealization(r, {});
  EXPECT_EQ(r.run.out, explanationLines() + oneRealizationConsole);
  EXPECT_EQ(r.run.status, 0);
  EXPECT_EQ(readFile(r.folder.file("red.txt")),
            header + "    1,      2,   2.5000E+00,   2.5000E+02\r\n");
}

TEST(ReportFile, LongerEarlierReportIsCutAfterThisRunsLines) {
  ReportRun r;
  std::string earlier = header;
  for (int i = 0; i < 50; ++i) earlier += "    9,    100,   1.0000E+00,   1.0000E+01\r\n";
  writeFile(r.folder.file("red.txt"), earlier);
  runOneRealization(r, {});
  EXPECT_EQ(r.run.status, 0);
  EXPECT_EQ(readFile(r.folder.file("red.txt")),
            header + "    1,      2,   2.5000E+00,   2.5000E+02\r\n");
}

TEST(ReportFile, FullDeviceEndsTheRunWithAWriteFailure) {
  ReportRun r;
  Settings settings;
  settings.reportFile = "'/dev/full'";
  runOneRealization(r, settings);
  EXPECT_EQ(r.run.out, explanationLines() + progress);
  EXPECT_EQ(r.run.err, diagnostic("write failure", "/dev/full", "No space left on device"));
  EXPECT_EQ(r.run.status, 4);
}

TEST(ReportFile, ReadOnlyReportFailsAtItsHeaderAndStaysAsItWas) {
  if (windowsProgram()) GTEST_SKIP() << unprivilegedUnderWine;
  ReportRun r;
  writeFile(r.folder.file("red.txt"), "earlier report\r\n");
  // Owned by root with 0644, it is read-only for nobody.
  ::chmod(r.folder.file("red.txt").c_str(), ::geteuid() == 0 ? 0644 : 0444);
  runOneRealization(r, {}, asUnprivilegedUser(r.folder));
  EXPECT_EQ(r.run.out, explanationLines() + progress);
  EXPECT_EQ(r.run.err,
            diagnostic("write failure", r.folder.file("red.txt"), "the file is read-only"));
  EXPECT_EQ(r.run.status, 4);
  EXPECT_EQ(readFile(r.folder.file("red.txt")), "earlier report\r\n");
}

// Whatever keeps a report that may be read from being written, the run goes
// on to the header, which then fails: here the report is a running program.
TEST(ReportFile, RunningProgramAsReportFailsAtItsHeaderAndStaysAsItWas) {
  ReportRun r;
  const std::string program = readFile("/bin/sleep");
  ASSERT_FALSE(program.empty());
  writeFile(r.folder.file("red.txt"), program);
  ::chmod(r.folder.file("red.txt").c_str(), 0755);
  const pid_t sleeper = ::fork();
  ASSERT_GE(sleeper, 0);
  if (sleeper == 0) {
    ::execl(r.folder.file("red.txt").c_str(), "red.txt", "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{sleeper};
  // The program runs once its file may no longer be opened for writing.
  bool busy = false;
  for (int tries = 0; tries < 500 && !busy; ++tries) {
    const int fd = ::open(r.folder.file("red.txt").c_str(), O_WRONLY);
    if (fd >= 0) {
      ::close(fd);
      ::usleep(10000);
    } else {
      busy = errno == ETXTBSY;
    }
  }
  if (!busy) GTEST_SKIP() << "this system lets a running program's file be written";
  runOneRealization(r, {});
  EXPECT_EQ(r.run.out, explanationLines() + progress);
  // To the Windows program the running program's file is one that another
  // process holds: a sharing violation, in the words of the system (wine's
  // words here), since it has no errno of its own.
  EXPECT_EQ(r.run.err,
            diagnostic("write failure", r.folder.file("red.txt"),
                       windowsProgram() ? "the file may not be written: Sharing violation"
                                        : "the file may not be written: Text file busy"));
  EXPECT_EQ(r.run.status, 4);
  EXPECT_EQ(readFile(r.folder.file("red.txt")), program);
}

TEST(ReportFile, FolderAsReportIsRefusedBeforeTheParticleFileIsRead) {
  ReportRun r;
  ::mkdir(r.folder.file("reports").c_str(), 0755);
  Settings settings;
  settings.reportFile = "reports";
  runOneRealization(r, settings);
  EXPECT_EQ(r.run.out, explanationLines());
  EXPECT_EQ(r.run.err, diagnostic("access denied", r.folder.file("reports"), "Is a directory"));
  EXPECT_EQ(r.run.status, 2);
}

TEST(ReportFile, MissingFolderOfTheReportIsNotFound) {
  ReportRun r;
  Settings settings;
  settings.reportFile = "'no/red.txt'";
  runOneRealization(r, settings);
  EXPECT_EQ(r.run.err,
            diagnostic("file not found", r.folder.file("no/red.txt"), "No such file or directory"));
  EXPECT_EQ(r.run.status, 2);
}

}  // namespace

namespace {

// The report is cut after its header, so a report named like a file the run
// reads would destroy it; the run refuses it before reading any particle.
TEST(ReportFile, ReportThatIsAFileBeingReadIsRefused) {
  const std::pair<const char*, const char*> cases[] = {{"output.dpm", "it is the particle file"},
                                                       {"run.txt", "it is the input file"}};
  for (const auto& [name, reason] : cases) {
    ReportRun r;
    Settings settings;
    settings.reportFile = name;
    runOneRealization(r, settings);
    EXPECT_EQ(r.run.out, explanationLines());
    EXPECT_EQ(r.run.err, diagnostic("cannot open", r.folder.file(name), reason));
    EXPECT_EQ(r.run.status, 2);
    EXPECT_EQ(readFile(r.folder.file("output.dpm")), uniformRealizations({{2, "2.5e+02"}}));
    EXPECT_EQ(readFile(r.folder.file("run.txt")), settingsFile(settings));
  }
}

}  // namespace
