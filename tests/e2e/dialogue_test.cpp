// The console dialogue: the explanation, the answer, the input file, the
// closing line and the Enter wait, byte for byte.
#include <gtest/gtest.h>

#include <ostream>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

// Runs the program with scripted console input and compares standard output, standard error and
// exit status with exact text. Each table row supplies the input and the expected streams. Its
// test writes settings files under the names the rows lead to, but no particle file, so an
// accepted answer shows as the not-found line followed by the wait. The plain tests cover answers
// that never yield a readable settings file, where standard output stops after the explanation.
struct DialogueCase {
  const char* name;
  std::string input;    // standard input
  std::string console;  // standard output after the explanation
  std::string err;      // standard error: a warning at most
};

// Test names in listings show the case, not its bytes.
void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class Dialogue : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(Dialogue, WritesExactlyTheseLines) {
  TemporaryFolder folder;
  // The same settings text goes under four names, so the rows differ only in how the answer is
  // read.
  writeFile(folder.file("run.txt"), settingsFile({}));
  writeFile(folder.file("a b.txt"), settingsFile({}));
  writeFile(folder.file("data"), settingsFile({}));
  // The 48 characters typed in AnswerCutTo40 are cut to this name, dropping tail.txt.
  writeFile(folder.file(std::string(40, 'n')), settingsFile({}));
  const RunResult run = runUvred(folder.path, GetParam().input);
  EXPECT_EQ(run.out, explanationLines() + GetParam().console);
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
}

const std::string oneWait = notFoundLine + closingLines;

// At the wait, each line that is not empty adds one waitMessage after the closing lines: the
// single blank and "rm -rf /" add two, the 100000 letters add one. An empty line or the end of
// input ends the wait.
INSTANTIATE_TEST_SUITE_P(
    Runs, Dialogue,
    ::testing::Values(
        DialogueCase{"Plain", "run.txt\n\n", oneWait, ""},
        DialogueCase{"CrLfAnswer", "run.txt\r\n\r\n", oneWait, ""},
        DialogueCase{"QuotedWithBlanks", "'  run.txt  '\n\n", oneWait, ""},
        DialogueCase{"BlankInsideQuotes", "\"a b.txt\"\n\n", oneWait, ""},
        DialogueCase{"UnquotedNameEndsAtItsSlash", "data/run1.txt\n\n", oneWait, ""},
        DialogueCase{"RemarkAfterAnswer", "run.txt is my settings file\n\n", oneWait, ""},
        DialogueCase{"EmptyLinesBeforeAnswer", "\n  \n\nrun.txt\n\n", oneWait, ""},
        DialogueCase{"AnswerCutTo40", std::string(40, 'n') + "tail.txt\n\n", oneWait,
                     "uvred: warning: the console: the name \"" + std::string(40, 'n') +
                         "tail.txt\" is longer than 40 characters and is taken as "
                         "\"" +
                         std::string(40, 'n') + "\"\n"},
        DialogueCase{"EndOfInputEndsWait", "run.txt\n", oneWait, ""},
        DialogueCase{"BlankLineAndWordShowMessageAgain", "run.txt\n \nrm -rf /\n\n",
                     notFoundLine + closingLines + waitMessage + waitMessage, ""},
        DialogueCase{"LongLineAtWait", "run.txt\n" + std::string(100000, 'x') + "\n",
                     notFoundLine + closingLines + waitMessage, ""}),
    [](const auto& info) { return info.param.name; });

TEST(Dialogue, MissingInputFileEndsWithItsFullPath) {
  TemporaryFolder folder;
  const RunResult run = runUvred(folder.path, "missing.txt\n\n");
  EXPECT_EQ(run.out, explanationLines());
  EXPECT_EQ(run.err,
            diagnostic("file not found", folder.file("missing.txt"), "No such file or directory"));
  EXPECT_EQ(run.status, 2);
}

// Unquoted, the name would end at its slash, as in the data/run1.txt row; the quotes keep /tmp
// whole.
TEST(Dialogue, FolderAsInputFileIsRefused) {
  TemporaryFolder folder;
  const RunResult run = runUvred(folder.path, "'/tmp'\n\n");
  EXPECT_EQ(run.out, explanationLines());
  EXPECT_EQ(run.err, diagnostic("access denied", "/tmp", "Is a directory"));
  EXPECT_EQ(run.status, 2);
}

TEST(Dialogue, EndOfInputBeforeTheAnswer) {
  TemporaryFolder folder;
  // The line named is the last one read: none, or the third blank one.
  const std::pair<std::string, std::string> cases[] = {{"", "line 0"}, {"\n\n   \n", "line 3"}};
  for (const auto& [input, line] : cases) {
    const RunResult run = runUvred(folder.path, input);
    EXPECT_EQ(run.out, explanationLines());
    EXPECT_EQ(run.err, diagnostic("end of file during a read", "the console",
                                  line + ": the input ended before the value was read"));
    // Input that runs out gives status 1, while a settings file that cannot be opened gives 2.
    EXPECT_EQ(run.status, 1);
  }
}

}  // namespace
