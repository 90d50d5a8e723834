// Runs that meet the world at its worst: interrupts in the middle of a
// particle file, an address space too small for the tables, files that may
// not be read, and inputs built to make a careless reader quadratic.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

// Under wine, SIGINT reaches the Windows program as Ctrl+C; SIGTERM and
// SIGHUP have no console event behind them there.
struct InterruptCase {
  int signalNumber;
  const char* diagnostic;
  const char* windowsDiagnostic;  // nullptr where the Windows program cannot be sent it
  int windowsStatus;
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << "signal " << c.signalNumber; }

class Interrupt : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupt, WhileReadingParticlesEndsTheRunAndLeavesTheReport) {
  const InterruptCase& c = GetParam();
  if (windowsProgram() && c.windowsDiagnostic == nullptr)
    GTEST_SKIP() << "wine ends the process itself on this signal; the console events behind "
                    "it on Windows (closing the window, logoff, shutdown) cannot be raised";
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile({}));
  writeFile(folder.file("red.txt"), "earlier report\r\n");
  // A pipe in place of the file holds the program inside its read for as
  // long as the test likes.
  ASSERT_EQ(::mkfifo(folder.file("output.dpm").c_str(), 0644), 0);
  Child child = startUvred(folder.path);
  ASSERT_EQ(::write(child.input, "run.txt\n", 8), 8);
  const int particles = ::open(folder.file("output.dpm").c_str(), O_WRONLY);
  ASSERT_GE(particles, 0);
  const std::string start = particleHeader + record(reference, "1") +
                            record("1.1e-01 2.0e-01 3.0e-01", "1") + record(reference, "1");
  ASSERT_EQ(::write(particles, start.data(), start.size()), static_cast<ssize_t>(start.size()));
  ASSERT_TRUE(waitForOutput(child, "No._Particles:       2\r\n"));
  ::kill(child.pid, GetParam().signalNumber);
  const RunResult run = finishUvred(child);
  ::close(particles);
  EXPECT_EQ(run.out, explanationLines() + " \r\nRealization:     1\r\nNo._Particles:       2\r\n");
  EXPECT_EQ(run.err, windowsProgram() ? c.windowsDiagnostic : c.diagnostic);
  EXPECT_EQ(run.status, windowsProgram() ? c.windowsStatus : 128 + c.signalNumber);
  EXPECT_EQ(readFile(folder.file("red.txt")), "earlier report\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Interrupt,
    ::testing::Values(InterruptCase{SIGINT, "uvred: interrupted by SIGINT\n",
                                    "uvred: interrupted by Ctrl+C\n", 130},
                      InterruptCase{SIGTERM, "uvred: interrupted by SIGTERM\n", nullptr, 0},
                      InterruptCase{SIGHUP, "uvred: interrupted by SIGHUP\n", nullptr, 0}));

TEST(Faults, ConsoleThatWentAwayIsAWriteFailure) {
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile({}));
  Child child = startUvred(folder.path);
  ASSERT_TRUE(waitForOutput(child, "What is the name of the input file?\r\n"));
  ::close(child.output);
  child.output = -1;
  const RunResult run = finishUvred(child, "run.txt\n\n");
  EXPECT_EQ(run.err, "uvred: write failure: standard output: Broken pipe\n");
  EXPECT_EQ(run.status, 4);
}

TEST(Faults, AddressSpaceTooSmallForTheTablesIsOutOfMemory) {
#ifdef UVRED_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
  if (windowsProgram()) GTEST_SKIP() << "wine reserves more address space than the limit allows";
  TemporaryFolder folder;
  Settings settings;
  settings.particleCapacity = "10000000";
  settings.realizationCapacity = "10";
  writeFile(folder.file("run.txt"), settingsFile(settings));
  writeFile(folder.file("output.dpm"), uniformRealizations({{2, "1"}}));
  RunOptions options;
  options.addressSpaceLimit = 256L << 20;
  const RunResult run = runUvred(folder.path, "run.txt\n\n", options);
  EXPECT_EQ(run.out, explanationLines());
  EXPECT_EQ(run.err, diagnostic("out of memory", folder.file("run.txt"),
                                "the dose table of 400000000 bytes"));
  EXPECT_EQ(run.status, 5);
}

TEST(Faults, InputFileThatMayNotBeReadIsAccessDenied) {
  if (windowsProgram()) GTEST_SKIP() << unprivilegedUnderWine;
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile({}));
  ::chmod(folder.file("run.txt").c_str(), ::geteuid() == 0 ? 0600 : 0);
  const RunResult run = runUvred(folder.path, "run.txt\n\n", asUnprivilegedUser(folder));
  EXPECT_EQ(run.out, explanationLines());
  EXPECT_EQ(run.err, diagnostic("access denied", folder.file("run.txt"), "Permission denied"));
  EXPECT_EQ(run.status, 2);
}

TEST(Faults, ParticleFileThatMayNotBeReadCannotBeFound) {
  if (windowsProgram()) GTEST_SKIP() << unprivilegedUnderWine;
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile({}));
  writeFile(folder.file("output.dpm"), uniformRealizations({{2, "1"}}));
  ::chmod(folder.file("output.dpm").c_str(), ::geteuid() == 0 ? 0600 : 0);
  const RunResult run = runUvred(folder.path, "run.txt\n\n", asUnprivilegedUser(folder));
  EXPECT_EQ(run.out, explanationLines() + notFoundLine + closingLines);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
}

TEST(Faults, HundredMegabyteLineWithoutLineEndIsRefusedWithItsNumber) {
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile({}));
  // A header line is never looked at, but its length is bounded as any
  // line's is: the run ends at it, and memory with it.
  writeFile(folder.file("output.dpm"), "(header)\n(" + std::string(100u << 20, 'x'));
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  EXPECT_EQ(run.out, explanationLines());
  EXPECT_EQ(run.err, diagnostic("value syntax error", folder.file("output.dpm"),
                                "line 2: the line is longer than 4194304 bytes (4 MiB), the "
                                "longest a line may be"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(readFile(folder.file("red.txt")), "") << "created, as a report is, and never written";
}

TEST(Faults, QuotedNameOpenOverAMillionLines) {
  TemporaryFolder folder;
  // Line ends inside a quoted text add nothing to it.
  Settings settings;
  settings.particleFile = "'" + std::string(1000000, '\n') + "missing.dpm'";
  writeFile(folder.file("run.txt"), settingsFile(settings));
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  EXPECT_EQ(run.out, explanationLines() + notFoundLine + closingLines);
  EXPECT_EQ(run.status, 0);
}

}  // namespace
