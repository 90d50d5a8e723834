/*
 * Checks the bytes that the console functions write for progress and results. FileConsole points a
 * Console at a file in a temporary folder, the test writes through it, and written() reads the
 * file back for comparison with the exact text, carriage returns included.
 */
#include "output/console_lines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits>
#include <string>
#include <unistd.h>

#include "temporary_folder.h"

namespace {

// A console writing into a file of the test's own.
struct FileConsole {
  // The order of the members matters: path needs folder, and console opens path. On the way out
  // the destructor body closes the descriptor before folder is destroyed.
  TemporaryFolder folder;
  std::string path = folder.file("console.txt");
  Console console{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), -1};
  ~FileConsole() { ::close(console.outputFd); }
  std::string written() const { return readFile(path); }
};

TEST(ConsoleLines, ProgressPairIsTwoRightAlignedFields) {
  FileConsole file;
  writeProgressPair(file.console, 3, 100);
  // The fields are 5 and 7 characters wide. 123456 needs 6 and -1234567 needs 8, so both are
  // filled with asterisks instead of growing.
  writeProgressPair(file.console, 123456, -1234567);
  EXPECT_EQ(file.written(),
            "Realization:     3\r\nNo._Particles:     100\r\n"
            "Realization: *****\r\nNo._Particles: *******\r\n");
}

TEST(ConsoleLines, ResultLinesEndWithAnEmptyLine) {
  FileConsole file;
  writeResultLines(file.console, RealizationResult{1, 100, 2.5f, 12.5f});
  EXPECT_EQ(file.written(), "Log_Inactivation(No/N) =   2.5000E+00\r\nRED =   1.2500E+01\r\n\r\n");
}

TEST(ConsoleLines, InfiniteRedKeepsTheTrailingBlanksOfItsField) {
  FileConsole file;
  writeResultLines(file.console,
                   RealizationResult{1, 1, -0.5f, std::numeric_limits<float>::infinity()});
  EXPECT_EQ(file.written(), "Log_Inactivation(No/N) =  -5.0000E-01\r\nRED =  Infinity   \r\n\r\n");
}

}  // namespace
