// File names as the console and the settings file give them. A quoted name
// can hold a NUL byte, which no file name can: the part before it names
// another file, which must be neither read nor changed. Letters beyond ASCII
// open everywhere, while Windows refuses names that POSIX takes as they are
// (reserved device names, characters no Windows file name may hold, bytes
// that are not UTF-8) and names a drive that does not exist as a device.
#include <gtest/gtest.h>

#include <ostream>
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
  EXPECT_EQ(run.err, "uvred: invalid file name: " + shownPath(folder.file("run.txt")) +
                         "\\x00x: Invalid argument\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
}

TEST(FileName, ParticleFileNameHoldingANulCannotBeFound) {
  TemporaryFolder folder;
  Settings settings;
  settings.particleFile = "'p.dpm" + nul + "x'";
  // On the first line: a NUL there is a byte of the name; only the NULs of
  // UTF-16 or UTF-32 text in the first bytes refuse the file
  // (input_safety_test.cpp).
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
  EXPECT_EQ(run.err, "uvred: invalid file name: " + shownPath(folder.file("red.txt")) +
                         "\\x00x: Invalid argument\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.file("red.txt")), heldBack);
}

TEST(FileName, LettersBeyondAsciiOpenAndCreateFilesOfThoseNames) {
  TemporaryFolder folder;
  Settings settings;
  settings.particleFile = "Strömung-Δ.dpm";
  settings.reportFile = "Bericht-é.txt";
  writeFile(folder.file("Einstellungen-ü.txt"), settingsFile(settings));
  writeFile(folder.file("Strömung-Δ.dpm"), uniformRealizations({{2, "2.5e+02"}}));
  const RunResult run = runUvred(folder.path, "Einstellungen-ü.txt\n\n");
  EXPECT_EQ(run.out, explanationLines() + pair(1, 2) +
                         "Log_Inactivation(No/N) =   2.5000E+00\r\nRED =   2.5000E+02\r\n\r\n" +
                         closingLines);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(folder.file("Bericht-é.txt")),
            "Realization, Particles, log_Inactivation(log(No/N)), RED\r\n"
            "    1,      2,   2.5000E+00,   2.5000E+02\r\n");
}

TEST(FileName, MissingFileWithLettersBeyondAsciiIsNamedInUtf8) {
  TemporaryFolder folder;
  const RunResult run = runUvred(folder.path, "Datei-ß.txt\n\n");
  EXPECT_EQ(run.err,
            diagnostic("file not found", folder.file("Datei-ß.txt"), "No such file or directory"));
  EXPECT_EQ(run.status, 2);
}

struct NameCase {
  const char* name;
  std::string answer;        // the input file's name as typed
  std::string windowsError;  // "kind|reason" of the Windows program
  std::string windowsPath;   // the path it names; "" for the folder's file of that name
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class WindowsName : public ::testing::TestWithParam<NameCase> {};

// On POSIX each of these is a plain name of a file that does not exist.
TEST_P(WindowsName, IsRefusedAsWindowsRefusesIt) {
  const NameCase& c = GetParam();
  TemporaryFolder folder;
  const RunResult run = runUvred(folder.path, c.answer + "\n\n");
  EXPECT_EQ(run.out, explanationLines());
  const std::string file = c.answer[0] == '\'' ? c.answer.substr(1, c.answer.size() - 2) : c.answer;
  const std::size_t bar = c.windowsError.find('|');
  if (windowsProgram()) {
    const std::string path = c.windowsPath.empty() ? shownPath(folder.file(file)) : c.windowsPath;
    EXPECT_EQ(run.err, "uvred: " + c.windowsError.substr(0, bar) + ": " + path + ": " +
                           c.windowsError.substr(bar + 1) + "\n");
  } else {
    EXPECT_EQ(run.err,
              diagnostic("file not found", folder.file(file), "No such file or directory"));
  }
  EXPECT_EQ(run.status, 2);
}

const std::string invalidName = "invalid file name|Invalid argument";
const std::string notFound = "file not found|No such file or directory";

INSTANTIATE_TEST_SUITE_P(
    Names, WindowsName,
    ::testing::Values(
        NameCase{"ReservedDeviceName", "con", invalidName, ""},
        NameCase{"ReservedNameWithExtension", "Nul.txt", invalidName, ""},
        NameCase{"SerialPortWithExtension", "COM1.dat", invalidName, ""},
        NameCase{"ReservedNameBeforeBlanksAndExtension", "'aux  .txt'", invalidName, ""},
        NameCase{"LongerNameIsNoDevice", "CONSOLE.txt", notFound, ""},
        NameCase{"PortNumberTenIsNoDevice", "LPT10", notFound, ""},
        NameCase{"QuestionMark", "run?.txt", invalidName, ""},
        NameCase{"Star", "run*.txt", invalidName, ""},
        NameCase{"Bar", "run|1.txt", invalidName, ""},
        NameCase{"ColonAfterTheFirstLetter", "run:1.txt", invalidName, ""},
        NameCase{"DriveThatDoesNotExist", "Q:\\run.txt", "no such device|No such device",
                 "Q:\\run.txt"},
        NameCase{"BytesThatAreNotUtf8", "run\xff.txt",
                 "invalid file name|Invalid or incomplete multibyte or wide character",
                 "run\xff.txt"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
