// The settings file as a whole run sees it: what ends the run before the
// particle file is opened, and what is accepted without a word.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

TEST(Settings, SixValuesOnlyEndWithEndOfFileOnTheInputFile) {
  TemporaryFolder folder;
  std::string six = settingsFile({});
  six.erase(six.rfind("red.txt"));
  writeFile(folder.file("run.txt"), six);
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  EXPECT_EQ(run.out, explanationLines());
  EXPECT_EQ(run.err, diagnostic("end of file during a read", folder.file("run.txt"),
                                "line 6: the file ended before the value was read"));
  EXPECT_EQ(run.status, 1);
}

TEST(Settings, TableTooLargeEndsTheRunBeforeTheParticleFileIsOpened) {
  TemporaryFolder folder;
  Settings settings;
  settings.particleCapacity = "2147483647";
  settings.realizationCapacity = "2";  // 2^32 - 2 slots of 4 bytes
  writeFile(folder.file("run.txt"), settingsFile(settings));
  writeFile(folder.file("red.txt"), "earlier report\r\n");
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  EXPECT_EQ(run.out, explanationLines());
  EXPECT_EQ(run.err, diagnostic("table too large", folder.file("run.txt"),
                                "the dose table of 2147483647 x 2 entries of 4 bytes is larger "
                                "than 4294967295 bytes"));
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(readFile(folder.file("red.txt")), "earlier report\r\n");
}

TEST(Settings, MissingParticleFileLeavesAnExistingReportAsItWas) {
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile({}));
  writeFile(folder.file("red.txt"), "earlier report\r\nsecond line\r\n");
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  EXPECT_EQ(run.out, explanationLines() + notFoundLine + closingLines);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(folder.file("red.txt")), "earlier report\r\nsecond line\r\n");
}

TEST(Settings, GenerousCapacitiesCostOnlyWhatTheFileFills) {
#ifdef UVRED_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory is not the program's";
#endif
  TemporaryFolder folder;
  Settings settings;
  settings.particleCapacity = "1000000";
  settings.realizationCapacity = "100";  // 400 MB of doses on paper
  writeFile(folder.file("run.txt"), settingsFile(settings));
  writeFile(folder.file("output.dpm"), uniformRealizations({{3, "1.0e+02"}}));
  RunOptions measured;
  measured.measurePeakMemory = true;
  const RunResult run = runUvred(folder.path, "run.txt\n\n", measured);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GT(run.peakKilobytes, 0);
  EXPECT_LT(run.peakKilobytes, 20 * 1024);
}

}  // namespace
