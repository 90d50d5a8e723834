// File names as the console and the settings file give them. A quoted name
// can hold a NUL byte, which no file name can: the part before it names
// another file, which must be neither read nor changed.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

const std::string nul(1, '\0');
const std::string heldBack = "a file named by the part of a name before its NUL\r\n";

TEST(FileName, InputFileNameHoldingANulIsInvalid) {
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile({}));
  writeFile(folder.file("output.dpm"), uniformRealizations({{2, "2.5e+02"}}));
  const RunResult run = runUvred(folder.path, "'run.txt" + nul + "x'\n\n");
  EXPECT_EQ(run.out, explanationLines());
  EXPECT_EQ(run.err, "uvred: invalid file name: " + folder.file("run.txt") +
                         "\\x00x: Invalid argument\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
}

TEST(FileName, ParticleFileNameHoldingANulCannotBeFound) {
  TemporaryFolder folder;
  Settings settings;
  settings.particleFile = "'p.dpm" + nul + "x'";
  writeFile(folder.file("run.txt"), settingsFile(settings));
  writeFile(folder.file("p.dpm"), heldBack);
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  EXPECT_EQ(run.out, explanationLines() + notFoundLine + closingLines);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(folder.file("p.dpm")), heldBack);
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
}

TEST(FileName, ReportFileNameHoldingANulIsInvalid) {
  TemporaryFolder folder;
  Settings settings;
  settings.reportFile = "'red.txt" + nul + "x'";
  writeFile(folder.file("run.txt"), settingsFile(settings));
  writeFile(folder.file("output.dpm"), uniformRealizations({{2, "2.5e+02"}}));
  writeFile(folder.file("red.txt"), heldBack);
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  EXPECT_EQ(run.out, explanationLines());
  EXPECT_EQ(run.err, "uvred: invalid file name: " + folder.file("red.txt") +
                         "\\x00x: Invalid argument\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.file("red.txt")), heldBack);
}

}  // namespace
