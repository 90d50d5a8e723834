// The settings file as a whole run sees it: what ends the run before the
// particle file is opened, what is accepted without a word, and what the
// dialogue reads other than as written, which it warns of on standard
// error alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

TEST(Settings, SixValuesOnlyEndWithEndOfFileOnTheInputFile) {
  TemporaryFolder folder;
  std::string six = settingsFile({});
  // Erases from the last "red.txt" to the end of the text, so the line end after the name goes
  // with it. Were the default report name changed, rfind would give npos and erase would throw
  // std::out_of_range, so the test could not pass on an uncut file.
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
  // 2147483647 x 2 is 4294967294 entries, a count that still fits 32 bits; at 4 bytes each they
  // take 17179869176 bytes. Worked out in 32 bits that product would wrap to 4294967288, just
  // under the limit, so the refusal needs wider arithmetic.
  settings.particleCapacity = "2147483647";
  settings.realizationCapacity = "2";  // 2^32 - 2 slots of 4 bytes
  writeFile(folder.file("run.txt"), settingsFile(settings));
  writeFile(folder.file("red.txt"), "earlier report\r\n");
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  // The folder holds no particle file, so a run that looked for it first would print notFoundLine
  // here, as the next test expects.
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
  // A particle file not found is an answer of the dialogue, not a failure: the closing lines
  // follow and the status is 0. The report must not be opened for writing before that, or its two
  // lines would be lost.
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
  // A peak of 0 would mean that nothing was measured, and would pass the upper bound below
  // unnoticed.
  EXPECT_GT(run.peakKilobytes, 0);
  // 1000000 x 100 doses of 4 bytes would be 400 MB if touched, against 20 MB allowed here for a
  // file of three particles.
  EXPECT_LT(run.peakKilobytes, 20 * 1024);
}

// Each case's console and report are those of the settings as they are
// read (`taken`, answered by `takenAnswer`), byte for byte; standard error
// has the warnings of what was written (`written`).
TEST(Settings, WhatTheDialogueReadsOtherThanWrittenIsWarnedOfWithItsBytesKept) {
  // 44 characters: the cut at 40 takes off exactly ".dpm", so the name taken has no extension.
  const std::string longName = std::string(40, 'p') + ".dpm";
  Settings quadratic;
  quadratic.modelCode = "1";
  quadratic.coefficientA = "17";
  quadratic.coefficientB = "1.5";
  Settings commaA = quadratic;
  commaA.coefficientA = "17,5";
  Settings pointB = quadratic;
  pointB.coefficientB = "1.5,2";
  Settings cutName;
  cutName.particleFile = "'" + longName + "'";
  Settings cutTaken;
  cutTaken.particleFile = longName.substr(0, 40);
  Settings remark;
  remark.coefficientB = "0.01, remark";
  struct Case {
    const char* name;
    std::string settingsName;  // the answer
    Settings written;
    Settings taken;
    // The word "relative" is a marker, not a message: its two warnings hold paths of the temporary
    // folder, which exists only once the loop has made it.
    std::string warnings;  // what follows the settings file's path, a line each
  };
  const Case cases[] = {
      {"ParticleFileNameCutAt40", "run.txt", cutName, cutTaken,
       "line 1: the name \"" + longName + "\" is longer than 40 characters and is taken as \"" +
           longName.substr(0, 40) + "\""},
      {"DecimalComma", "run.txt", commaA, quadratic,
       "line 5: \"17,5\" is read as 17, since a comma ends a number; for 17.5 write a decimal "
       "point"},
      {"CommaAfterAPoint", "run.txt", pointB, quadratic,
       "line 6: \"1.5,2\" is read as 1.5, since a comma ends a number; the 2 after the comma is "
       "no part of it"},
      {"CommaAndBlankIsASeparator", "run.txt", remark, Settings{}, ""},
      {"SettingsFileInAnotherFolder", "'caseB/run.txt'", Settings{}, Settings{}, "relative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    ::mkdir(folder.file("caseB").c_str(), 0755);
    const std::string particles = uniformRealizations({{3, "100"}, {2, "300"}});
    // Written under the cut name alone; the full name is never made, so a run that opened it would
    // find nothing.
    writeFile(folder.file(longName.substr(0, 40)), particles);
    writeFile(folder.file("output.dpm"), particles);
    // Other doses than in the current folder, so that a run reading the particle file beside the
    // settings file would give another report.
    const std::string besides = uniformRealizations({{2, "50"}});
    writeFile(folder.file("caseB/output.dpm"), besides);
    writeFile(folder.file("taken.txt"), settingsFile(c.taken));
    const RunResult taken = runUvred(folder.path, "taken.txt\n\n");
    ASSERT_EQ(taken.err, "");
    const std::string takenReport = readFile(folder.file("red.txt"));
    // Removed so that the report compared below can come from the second run alone.
    std::remove(folder.file("red.txt").c_str());

    // The answer in settingsName carries quotes, which are no part of the path on disk.
    const std::string settingsPath =
        folder.file(c.settingsName == "run.txt" ? "run.txt" : "caseB/run.txt");
    writeFile(settingsPath, settingsFile(c.written));
    const RunResult run = runUvred(folder.path, c.settingsName + "\n\n");
    EXPECT_EQ(run.out, taken.out);
    EXPECT_EQ(readFile(folder.file("red.txt")), takenReport);
    EXPECT_EQ(run.status, 0);
    std::string warnings;
    if (c.warnings == "relative") {
      for (const auto& [line, name] : {std::pair{1, "output.dpm"}, std::pair{7, "red.txt"}})
        warnings +=
            warningLine(settingsPath, "line " + std::to_string(line) + ": the relative name \"" +
                                          name + "\" is taken from the current folder, as " +
                                          shownPath(folder.file(name)) +
                                          "; the command line takes it beside the "
                                          "settings file, as " +
                                          shownPath(folder.file("caseB/") + name));
    } else if (!c.warnings.empty()) {
      warnings = warningLine(settingsPath, c.warnings);
    }
    // Compared whole: for the separator case, whose warnings are empty, standard error must be
    // empty too.
    EXPECT_EQ(run.err, warnings);
    EXPECT_EQ(readFile(settingsPath), settingsFile(c.written));
    EXPECT_EQ(readFile(folder.file("caseB/output.dpm")), besides);
    EXPECT_FALSE(fileExists(folder.file("caseB/red.txt")));
  }
}

}  // namespace
