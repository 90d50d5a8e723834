// The report file across a run: what it holds after the run, whatever it
// held before, and how a report that cannot be written ends the run.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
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

// chattr +i: not even root may write, rename or remove the file; it opens
// for reading only and the header fails as for a read-only file.
TEST(ReportFile, ImmutableReportFailsAtItsHeaderAndStaysAsItWas) {
  if (windowsProgram()) GTEST_SKIP() << "wine gives no way to make a file immutable";
  ReportRun r;
  writeFile(r.folder.file("red.txt"), "earlier report\r\n");
  const std::string chattr = "chattr +i '" + r.folder.file("red.txt") + "' 2>/dev/null";
  if (std::system(chattr.c_str()) != 0)
    GTEST_SKIP() << "chattr +i needs root and ext4, xfs or btrfs";
  runOneRealization(r, {});
  (void)std::system(("chattr -i '" + r.folder.file("red.txt") + "'").c_str());
  EXPECT_EQ(r.run.out, explanationLines() + progress);
  EXPECT_EQ(r.run.err,
            diagnostic("write failure", r.folder.file("red.txt"), "the file is read-only"));
  EXPECT_EQ(r.run.status, 4);
  EXPECT_EQ(readFile(r.folder.file("red.txt")), "earlier report\r\n");
}

// A device keeps nothing and has no end to set: the lines go to it
// straight.
TEST(ReportFile, NullDeviceAsReportTakesTheLines) {
  if (windowsProgram()) GTEST_SKIP() << "the null device is NUL on Windows";
  ReportRun r;
  Settings settings;
  settings.reportFile = "'/dev/null'";
  runOneRealization(r, settings);
  EXPECT_EQ(r.run.out, explanationLines() + oneRealizationConsole);
  EXPECT_EQ(r.run.err, "");
  EXPECT_EQ(r.run.status, 0);
}

// A rename over a symbolic link would put a plain file in the link's place:
// the report is written in the folder of the file the link reaches, and
// keeps that file's mode.
TEST(ReportFile, SymbolicLinkIsWrittenThroughAndTheModeKept) {
  if (windowsProgram()) GTEST_SKIP() << "wine shows a symbolic link as the file it reaches";
  ReportRun r;
  ::mkdir(r.folder.file("results").c_str(), 0755);
  writeFile(r.folder.file("results/red.txt"), "earlier report\r\n");
  ::chmod(r.folder.file("results/red.txt").c_str(), 0640);
  ASSERT_EQ(::symlink("results/red.txt", r.folder.file("red.txt").c_str()), 0);
  runOneRealization(r, {});
  EXPECT_EQ(r.run.status, 0) << r.run.err;
  struct stat link {};
  ASSERT_EQ(::lstat(r.folder.file("red.txt").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(readFile(r.folder.file("results/red.txt")),
            header + "    1,      2,   2.5000E+00,   2.5000E+02\r\n");
  struct stat target {};
  ASSERT_EQ(::stat(r.folder.file("results/red.txt").c_str(), &target), 0);
  EXPECT_EQ(target.st_mode & 07777, 0640u);
  EXPECT_FALSE(fileExists(r.folder.file("results/red.txt.part")));
}

// A link to a report not made yet (its results folder emptied): the report
// is made where the link points, in the dialogue and in a batch, and the
// link stays; a batch run that fails takes away the file it made there,
// not the link. The open once went round for ever between "no such file"
// (the link's target) and "file exists" (the link), deaf to interrupts:
// the processor limit ends such a run.
TEST(ReportFile, DanglingSymbolicLinkGetsTheReportAtItsTarget) {
  if (windowsProgram()) GTEST_SKIP() << "wine shows a symbolic link as the file it reaches";
  struct Case {
    const char* name;
    bool batch;
    std::string dose;
    int status;
    std::string report;  // "" for none made
  };
  const std::string line = "    1,      2,   2.5000E+00,   2.5000E+02\r\n";
  const Case cases[] = {
      {"Dialogue", false, "2.5e+02", 0, header + line},
      {"Batch", true, "2.5e+02", 0, header + line},
      {"FailedBatchRun", true, "2.5e+0x", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    ::mkdir(folder.file("results").c_str(), 0755);
    ASSERT_EQ(::symlink("results/red.txt", folder.file("red.txt").c_str()), 0);
    writeFile(folder.file("run.txt"), settingsFile({}));
    writeFile(folder.file("output.dpm"), uniformRealizations({{2, c.dose}}));
    RunOptions options;
    options.processorSecondsLimit = 20;
    const RunResult run = c.batch ? runUvredWith(folder.path, {"-q", "run.txt"}, options)
                                  : runUvred(folder.path, "run.txt\n\n", options);
    EXPECT_EQ(run.status, c.status) << run.err;
    char link[64] = {};
    ASSERT_GT(::readlink(folder.file("red.txt").c_str(), link, sizeof link - 1), 0);
    EXPECT_STREQ(link, "results/red.txt");
    if (c.report.empty())
      EXPECT_FALSE(fileExists(folder.file("results/red.txt")));
    else
      EXPECT_EQ(readFile(folder.file("results/red.txt")), c.report);
    EXPECT_FALSE(fileExists(folder.file("results/red.txt.part")));
  }
}

// Links that lead to each other reach no report: refused as a file that
// cannot be opened, in both faces, before the particle file is read, and
// left as they were.
TEST(ReportFile, LinkLoopAsReportIsRefused) {
  if (windowsProgram()) GTEST_SKIP() << "wine shows a symbolic link as the file it reaches";
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "Batch" : "Dialogue");
    TemporaryFolder folder;
    ASSERT_EQ(::symlink("loop.txt", folder.file("red.txt").c_str()), 0);
    ASSERT_EQ(::symlink("red.txt", folder.file("loop.txt").c_str()), 0);
    writeFile(folder.file("run.txt"), settingsFile({}));
    writeFile(folder.file("output.dpm"), uniformRealizations({{2, "2.5e+02"}}));
    RunOptions options;
    options.processorSecondsLimit = 20;
    const RunResult run = batch ? runUvredWith(folder.path, {"-q", "run.txt"}, options)
                                : runUvred(folder.path, "run.txt\n\n", options);
    const std::string refusal =
        diagnostic("cannot open", folder.file("red.txt"), "Too many levels of symbolic links");
    EXPECT_EQ(run.err, batch ? "uvred: run.txt: " + refusal.substr(7) : refusal);
    EXPECT_EQ(run.status, 2);
    char link[64] = {};
    ASSERT_GT(::readlink(folder.file("red.txt").c_str(), link, sizeof link - 1), 0);
    EXPECT_STREQ(link, "loop.txt");
  }
}

// A full disk: a small file system, filled but for the earlier report's
// last page. The new report, of 120 realizations, is longer than that
// page: the earlier report stays whole, however far the new one got.
TEST(ReportFile, FullDiskLeavesTheEarlierReportWhole) {
  if (windowsProgram()) GTEST_SKIP() << "wine cannot mount a file system";
  ReportRun r;
  const std::string disk = r.folder.file("disk");
  ::mkdir(disk.c_str(), 0755);
  const std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + disk + "' 2>/dev/null";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  struct Unmount {
    std::string disk;
    ~Unmount() { (void)std::system(("umount '" + disk + "'").c_str()); }
  } unmount{disk};
  const std::string earlier = header + "    1,    100,   1.0000E+00,   1.0000E+01\r\n";
  writeFile(disk + "/red.txt", earlier);
  // Fill what is left, to the last byte the file system gives.
  const int filler = ::open((disk + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(filler, 0);
  const std::string block(512, 'x');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  while (::write(filler, "x", 1) > 0) {
  }
  ::close(filler);
  Settings settings;
  settings.reportFile = "'disk/red.txt'";
  settings.realizationCapacity = "120";
  writeFile(r.folder.file("run.txt"), settingsFile(settings));
  writeFile(r.folder.file("output.dpm"),
            uniformRealizations(std::vector<std::pair<int, std::string>>(120, {2, "2.5e+02"})));
  r.run = runUvred(r.folder.path, "run.txt\n\n");
  EXPECT_EQ(r.run.err, diagnostic("write failure", disk + "/red.txt", "No space left on device"));
  EXPECT_EQ(r.run.status, 4);
  EXPECT_EQ(readFile(disk + "/red.txt"), earlier);
  EXPECT_FALSE(fileExists(disk + "/red.txt.part"));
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
