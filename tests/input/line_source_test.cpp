#include "input/line_source.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "temporary_input.h"

namespace {

// Every line the source gives, checking on the way that each one is followed
// by the LF end mark and numbered from 1.
std::vector<std::string> allLines(LineSource& source) {
  std::vector<std::string> lines;
  while (nextLine(source)) {
    EXPECT_EQ(source.line[source.lineLength], '\n') << "after line " << lines.size() + 1;
    EXPECT_EQ(source.position, 0u);
    lines.emplace_back(source.line, source.lineLength);
    EXPECT_EQ(source.lineNumber, static_cast<int64_t>(lines.size()));
  }
  EXPECT_FALSE(nextLine(source)) << "the end stays the end";
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

const LineCase lineCases[] = {
    {"LfEndsLines", "a\nbc\n", {"a", "bc"}},
    {"CrLfEndsLinesLikeLf", "a\r\nbc\r\n", {"a", "bc"}},
    {"CrCrLfKeepsOneCr", "a\r\r\nb\n", {"a\r", "b"}},
    {"LoneCrIsOrdinary", "a\rb\n\r", {"a\rb", ""}},
    {"LastLineWithoutLf", "a\nbc", {"a", "bc"}},
    {"LastLineWithoutLfLosesItsCr", "a\nbc\r", {"a", "bc"}},
    {"EmptyInputHasNoLine", "", {}},
    {"LfAloneIsOneEmptyLine", "\n", {""}},
    {"EmptyLinesAreLines", "\n\r\n\n", {"", "", ""}},
    {"CtrlZLineEndsInput", "a\n\x1a\nb\n", {"a"}},
    {"CtrlZLineWithCrLfEndsInput", "a\r\n\x1a\r\nb\r\n", {"a"}},
    {"CtrlZLastLineWithoutLfEndsInput", "a\n\x1a", {"a"}},
    {"CtrlZFirstLineEndsInput", "\x1a\na\n", {}},
    {"CtrlZInsideLineIsOrdinary", "a\x1a\n\x1a\x1a\n\x1a \n", {"a\x1a", "\x1a\x1a", "\x1a "}},
    {"CtrlZBeforeCrCrLfIsOrdinary", "\x1a\r\r\nb\n", {"\x1a\r", "b"}},
    {"NulIsOrdinary", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
};

TEST(LineSource, CutsFilesIntoLines) {
  for (const LineCase& c : lineCases) {
    TemporaryInput input(c.bytes);
    EXPECT_EQ(allLines(input.source), c.lines) << c.name;
  }
}

TEST(LineSource, CutsPipesIntoTheSameLines) {
  for (const LineCase& c : lineCases) {
    PipedInput input(c.bytes);
    EXPECT_EQ(allLines(input.source), c.lines) << c.name;
  }
}

TEST(LineSource, PipeIsNeverReadPastTheLfOfItsLine) {
  PipedInput input("first\r\nsecond\nthird");
  ASSERT_TRUE(nextLine(input.source));
  EXPECT_EQ(std::string(input.source.line, input.source.lineLength), "first");
  EXPECT_EQ(input.rest(), "second\nthird");
}

TEST(LineSource, PipeIsNeverReadPastTheCtrlZLine) {
  PipedInput input("a\n\x1a\r\nafter\n");
  EXPECT_EQ(allLines(input.source), std::vector<std::string>{"a"});
  EXPECT_EQ(input.rest(), "after\n");
}

TEST(LineSource, LinesAcrossBlockEndsAreWhole) {
  // About 6 MiB of lines from 0 to 5000 bytes, so that many of them straddle
  // the end of a block, with LF and CR LF ends and CRs inside.
  std::mt19937 random(7);
  std::string bytes;
  std::vector<std::string> expected;
  while (bytes.size() < (std::size_t{6} << 20)) {
    std::string line(random() % 5001, 'x');
    for (char& c : line) c = static_cast<char>("abc \t,\r0123456789"[random() % 17]);
    if (!line.empty() && line.back() == '\r') line.back() = 'y';
    expected.push_back(line);
    bytes += line;
    bytes += random() % 2 ? "\r\n" : "\n";
  }
  TemporaryInput input(bytes);
  EXPECT_EQ(allLines(input.source), expected);
}

TEST(LineSource, LineLongerThanManyBlocksIsWhole) {
  std::string longLine(std::size_t{20} << 20, 'x');
  for (std::size_t i = 0; i < longLine.size(); i += 4093) longLine[i] = static_cast<char>('a' + i % 26);
  TemporaryInput input("head\n" + longLine + "\r\ntail");
  EXPECT_EQ(allLines(input.source), (std::vector<std::string>{"head", longLine, "tail"}));
}

TEST(LineSource, KnowsWhereEachLineBeginsAndRestartsAtAnyOfThem) {
  // Lines across block ends, so that the offsets survive the moves of a
  // partial line to the front of the buffer.
  std::mt19937 random(11);
  std::string bytes;
  std::vector<int64_t> offsets;
  std::vector<std::string> expected;
  while (bytes.size() < (std::size_t{3} << 20)) {
    offsets.push_back(static_cast<int64_t>(bytes.size()));
    expected.emplace_back(random() % 9000, static_cast<char>('a' + expected.size() % 26));
    bytes += expected.back() + (random() % 2 ? "\r\n" : "\n");
  }
  TemporaryInput input(bytes);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(unreadOffset(input.source), offsets[i]) << "line " << i + 1;
    ASSERT_TRUE(nextLine(input.source));
  }
  EXPECT_EQ(unreadOffset(input.source), static_cast<int64_t>(bytes.size()));
  for (const std::size_t at : {std::size_t{0}, expected.size() / 2, expected.size() - 1}) {
    SCOPED_TRACE("restarted at line " + std::to_string(at + 1));
    restartLineSourceAt(input.source, offsets[at], static_cast<int64_t>(at));
    for (std::size_t i = at; i < expected.size(); ++i) {
      ASSERT_TRUE(nextLine(input.source));
      EXPECT_EQ(std::string(input.source.line, input.source.lineLength), expected[i]);
      EXPECT_EQ(input.source.lineNumber, static_cast<int64_t>(i + 1));
    }
    EXPECT_FALSE(nextLine(input.source));
  }
}

TEST(LineSource, ContinueInLineIsClearedByTheNextLine) {
  TemporaryInput input("((1\n2\n");
  ASSERT_TRUE(nextLine(input.source));
  input.source.position = 2;
  input.source.continueInLine = true;
  ASSERT_TRUE(nextLine(input.source));
  EXPECT_FALSE(input.source.continueInLine);
  EXPECT_EQ(input.source.position, 0u);
}

}  // namespace
