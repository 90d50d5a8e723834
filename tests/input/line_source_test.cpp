/*
 * Feeds made-up bytes to a LineSource, over a temporary file or a pipe, and compares the lines,
 * numbers, offsets and refusals that come back. One table of inputs serves the file, pipe and
 * skipping tests, which holds them to the same rules. The source is shared state that nextLine and
 * skipLine change: its line, length, position and number are those of the last call, so they are
 * checked or copied before the next one. Larger inputs are built around the block size and the
 * longest line, and startTextFile runs before the first line is taken.
 */
#include "input/line_source.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "temporary_input.h"

namespace {

// Every line the source gives, checking on the way that each one is followed
// by the LF end mark and numbered from 1.
std::vector<std::string> allLines(LineSource& source) {
  std::vector<std::string> lines;
  while (nextLine(source)) {
    // The end mark must be there even where the input has none. For "bc\r\n" the length is 2, so
    // this index is where the CR stood, and for a last "bc" it is past the input's bytes.
    EXPECT_EQ(source.line[source.lineLength], '\n') << "after line " << lines.size() + 1;
    EXPECT_EQ(source.position, 0u);
    // Built from pointer and length, because a line may hold NUL bytes. The copy comes before the
    // number check, so the size is by then the number of this line.
    lines.emplace_back(source.line, source.lineLength);
    EXPECT_EQ(source.lineNumber, static_cast<int64_t>(lines.size()));
  }
  // The loop has already seen one false. Asking again matters where bytes remain after a Ctrl-Z
  // line, which must not come back as lines.
  EXPECT_FALSE(nextLine(source)) << "the end stays the end";
  return lines;
}

// The bytes are a std::string so that a row can hold a NUL, given with an explicit length; the
// name only labels failures.
struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

// An end is LF or CR LF, and a last line without LF also loses one CR, so "a\rb\n\r" ends in an
// empty line. Ctrl-Z ends the input only where it is the whole line once the end is cut:
// "\x1a\r\n" does, but "\x1a\r\r\n" leaves two bytes, 1a and CR, and is text.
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

// What rest() returns shows how far the source has read: after "first\r\n" both later lines must
// still be in the pipe, so it cannot read ahead by blocks as a file allows.
TEST(LineSource, PipeIsNeverReadPastTheLfOfItsLine) {
  PipedInput input("first\r\nsecond\nthird");
  ASSERT_TRUE(nextLine(input.source));
  EXPECT_EQ(std::string(input.source.line, input.source.lineLength), "first");
  EXPECT_EQ(input.rest(), "second\nthird");
}

// The Ctrl-Z line is taken with its CR LF, and the second request that allLines makes after the
// end must not take "after\n" either.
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
    // The alphabet has 17 characters, so the index stops short of the literal's closing NUL.
    for (char& c : line) c = static_cast<char>("abc \t,\r0123456789"[random() % 17]);
    // A CR at the end of the content would be cut as part of a CR LF end when a bare LF follows,
    // and the line would come back one byte shorter than expected.
    if (!line.empty() && line.back() == '\r') line.back() = 'y';
    expected.push_back(line);
    bytes += line;
    bytes += random() % 2 ? "\r\n" : "\n";
  }
  TemporaryInput input(bytes);
  EXPECT_EQ(allLines(input.source), expected);
}

// The line of the longest length, many blocks long, with each kind of end.
TEST(LineSource, LongestLineIsWholeAcrossManyBlocks) {
  std::string longLine(longestLine, 'x');
  // Letters at uneven steps make a lost, repeated or shifted block visible, which a run of equal
  // bytes would hide: offset 0 gets 'a', 4093 gets 'l' (4093 % 26 = 11) and 8186 gets 'w'.
  for (std::size_t i = 0; i < longLine.size(); i += 4093)
    longLine[i] = static_cast<char>('a' + i % 26);
  // The flag tells whether "tail" may follow. Without an LF it would belong to the same line and
  // push it over the limit.
  const std::pair<const char*, bool> ends[] = {
      {"\n", true}, {"\r\n", true}, {"\r", false}, {"", false}};
  for (const auto& [end, lineFollows] : ends) {
    TemporaryInput input("head\n" + longLine + end + (lineFollows ? "tail" : ""));
    std::vector<std::string> expected{"head", longLine};
    if (lineFollows) expected.push_back("tail");
    EXPECT_EQ(allLines(input.source), expected) << "line end " << testing::PrintToString(end);
    // The limit is twice the longest line, so the buffer may grow for the line but not without
    // bound.
    EXPECT_LE(input.source.buffer.size(), std::size_t{8} << 20);
  }
}

const std::string tooLongReason =
    ": the line is longer than 4194304 bytes (4 MiB), the longest a line may be";

// Whatever takes the line, one byte beyond the longest is refused with the
// line's number, before the buffer grows for more of it.
TEST(LineSource, LineOneByteLongerThanTheLongestIsRefusedWithItsNumber) {
  const std::string tooLong(longestLine + 1, 'x');
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The last case adds 40 MiB of NULs, which are ordinary bytes and end no line. A source that
  // looked for the LF before checking the length would hold them all and break the buffer limit
  // below.
  const Case cases[] = {
      {"with LF", "a\nb\n" + tooLong + "\nc\n"},
      {"with CR LF", "a\nb\n" + tooLong + "\r\nc\n"},
      {"last without LF", "a\nb\n" + tooLong},
      {"without any end", "a\nb\n" + tooLong + std::string(std::size_t{40} << 20, '\0')},
  };
  for (const Case& c : cases) {
    for (const bool skipping : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (skipping ? ", skipped" : ", taken"));
      TemporaryInput input(c.bytes);
      ASSERT_TRUE(nextLine(input.source));
      ASSERT_TRUE(skipping ? skipLine(input.source) : nextLine(input.source));
      try {
        skipping ? skipLine(input.source) : nextLine(input.source);
        ADD_FAILURE() << "no FatalError";
      } catch (const FatalError& error) {
        EXPECT_EQ(error.kind, FailureKind::ValueSyntaxError);
        EXPECT_EQ(error.path, input.path());
        EXPECT_EQ(placedReason(error), "line 3" + tooLongReason);
      }
      EXPECT_LE(input.source.buffer.size(), std::size_t{8} << 20);
    }
  }
}

TEST(LineSource, SkippedLinesAreTheLinesTaken) {
  for (const LineCase& c : lineCases) {
    SCOPED_TRACE(c.name);
    TemporaryInput file(c.bytes);
    PipedInput pipe(c.bytes);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      ASSERT_TRUE(skipLine(file.source));
      ASSERT_TRUE(skipLine(pipe.source));
      EXPECT_EQ(file.source.lineNumber, static_cast<int64_t>(i + 1));
      // A skipped line looks like an empty one, so nothing of its text, or of the line before, can
      // be taken for its content.
      EXPECT_EQ(file.source.lineLength, 0u);
      EXPECT_EQ(file.source.line[0], '\n');
    }
    // The rows with Ctrl-Z need this: skipping has to recognise the end line too, not just look
    // for the next LF.
    EXPECT_FALSE(skipLine(file.source));
    EXPECT_FALSE(skipLine(pipe.source));
  }
}

TEST(LineSource, SkippedLongLineIsNotKept) {
  const std::string longLine(longestLine - 1, 'x');
  TemporaryInput input("(header)\n" + longLine + "\r\nnext\n");
  ASSERT_TRUE(skipLine(input.source));
  // Measured after the first skip, when the buffer is in use, so that any growth is due to the
  // long line.
  const std::size_t bufferSize = input.source.buffer.size();
  ASSERT_TRUE(skipLine(input.source));
  EXPECT_EQ(input.source.buffer.size(), bufferSize);
  // 9 bytes of "(header)\n", the long line, and 2 for its CR LF.
  EXPECT_EQ(unreadOffset(input.source), static_cast<int64_t>(9 + longLine.size() + 2));
  ASSERT_TRUE(nextLine(input.source));
  EXPECT_EQ(std::string(input.source.line, input.source.lineLength), "next");
  EXPECT_EQ(input.source.lineNumber, 3);
}

// A skipped line of the longest length whose CR ends one read and whose LF
// begins the next: the CR is its line end's, not one byte too many. A file
// is read 2 MiB - 1 bytes at a time here (a buffer of 2 MiB, one byte kept
// free), so after a first line of `first` bytes the CR is the last byte of
// the third read.
TEST(LineSource, SkippedLineKeepsItsCrAcrossReadsOutOfItsLength) {
  const std::size_t read = (std::size_t{2} << 20) - 1;
  for (const std::size_t length : {longestLine, longestLine + 1}) {
    SCOPED_TRACE("a line of " + std::to_string(length) + " bytes");
    // The CR stands at offset first + 1 + length, which has to be 3 * read - 1. For the longest
    // line, first is 6291453 - 1 - 4194304 - 1 = 2097147, and the LF at offset 6291453 opens the
    // fourth read.
    const std::size_t first = 3 * read - 1 - length - 1;
    TemporaryInput input(std::string(first, 'a') + "\n" + std::string(length, 'y') +
                         "\r\n\x1a\r\nafter\n");
    ASSERT_TRUE(skipLine(input.source));
    try {
      ASSERT_TRUE(skipLine(input.source));
      // Reached only if the line was accepted, which is right for the longest length alone; the
      // catch below holds the opposite case.
      EXPECT_EQ(length, longestLine) << "not refused";
      EXPECT_FALSE(skipLine(input.source)) << "the end mark is still the end";
    } catch (const FatalError& error) {
      EXPECT_EQ(length, longestLine + 1) << placedReason(error);
      EXPECT_EQ(placedReason(error), "line 2" + tooLongReason);
    }
  }
}

// The reason, not the lines, tells a refused start: a file holding just the UTF-8 mark has no
// lines and is still accepted.
struct TextStart {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // none where the start is refused
  std::string reason;
};

TEST(LineSource, TextFileStartsAfterItsUtf8MarkAndRefusesOtherEncodings) {
  const std::string nulReason =
      ": the line holds a NUL byte, which text in UTF-8 never does: the file is UTF-16 or "
      "UTF-32 text, or no text at all; save it as UTF-8";
  const TextStart cases[] = {
      {"Utf8MarkIsSkipped", "\xef\xbb\xbfrun.dpm\n2\n", {"run.dpm", "2"}, ""},
      {"Utf8MarkAloneLeavesNoLine", "\xef\xbb\xbf", {}, ""},
      {"Utf8MarkLaterIsText", "a\n\xef\xbb\xbf\n", {"a", "\xef\xbb\xbf"}, ""},
      {"EmptyFile", "", {}, ""},
      {"NulAfterTheFirstLineIsText",
       std::string("a\nb\0c\n", 6),
       {"a", std::string("b\0c", 3)},
       ""},
      {"Utf16LittleEndian",
       std::string("\xff\xfe"
                   "5\0\n\0",
                   6),
       {},
       "line 1: the file is UTF-16 text; save it as UTF-8"},
      {"Utf16BigEndian",
       std::string("\xfe\xff\0"
                   "5\0\n",
                   6),
       {},
       "line 1: the file is UTF-16 text; save it as UTF-8"},
      {"Utf32LittleEndian",
       std::string("\xff\xfe\0\0"
                   "5\0\0\0",
                   8),
       {},
       "line 1: the file is UTF-32 text; save it as UTF-8"},
      {"Utf32BigEndian",
       std::string("\0\0\xfe\xff\0\0\0"
                   "5",
                   8),
       {},
       "line 1: the file is UTF-32 text; save it as UTF-8"},
      // Without a mark, only the NULs of the first four bytes tell UTF-16
      // (every second byte) or UTF-32 (three of four), or no text at all.
      {"Utf16LittleEndianWithoutMark",
       std::string("5\0\n\0", 4),
       {},
       "line 1, column 2" + nulReason},
      {"Utf16BigEndianWithoutMark",
       std::string("\0"
                   "5\0\n",
                   4),
       {},
       "line 1, column 1" + nulReason},
      {"Utf16WithoutMarkFromAnEmptyLine",
       std::string("\n\0"
                   "5\0",
                   4),
       {},
       "line 2, column 1" + nulReason},
      {"Utf32LittleEndianWithoutMark",
       std::string("5\0\0\0\n\0\0\0", 8),
       {},
       "line 1, column 2" + nulReason},
      {"Utf32BigEndianWithoutMark",
       std::string("\0\0\0"
                   "5",
                   4),
       {},
       "line 1, column 1" + nulReason},
      {"NulsAreNoText", std::string("\0\0\0\0\0\n", 6), {}, "line 1, column 1" + nulReason},
      {"ShortFileOfTheWidePattern", std::string("5\0", 2), {}, "line 1, column 2" + nulReason},
      {"NulOnALastLineWithoutLf", std::string("\0", 1), {}, "line 1, column 1" + nulReason},
      // A NUL outside that pattern is a byte of the line, as in a name.
      {"NulLaterOnTheFirstLineIsText",
       std::string("'p.dpm\0x'\n2\n", 12),
       {std::string("'p.dpm\0x'", 9), "2"},
       ""},
      {"NulAmongTheFirstBytesOutOfPatternIsText",
       std::string("a\0b\n", 4),
       {std::string("a\0b", 3)},
       ""},
      {"NulFirstThenTextIsText", std::string("\0ab\n", 4), {std::string("\0ab", 3)}, ""},
      {"NulAfterUtf8MarkIsText",
       std::string("\xef\xbb\xbf"
                   "5\0\n\0",
                   7),
       {std::string("5\0", 2), std::string("\0", 1)},
       ""},
  };
  for (const TextStart& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryInput input(c.bytes);
    try {
      startTextFile(input.source);
      EXPECT_EQ(c.reason, "") << "not refused";
      // allLines also checks that numbering begins at 1 after startTextFile, whether or not a mark
      // was skipped.
      EXPECT_EQ(allLines(input.source), c.lines);
    } catch (const FatalError& error) {
      EXPECT_EQ(error.kind, FailureKind::ValueSyntaxError);
      EXPECT_EQ(error.path, input.path());
      EXPECT_EQ(placedReason(error), c.reason);
    }
  }
}

TEST(LineSource, KnowsWhereEachLineBeginsAndRestartsAtAnyOfThem) {
  // Lines across block ends, so that the offsets survive the moves of a
  // partial line to the front of the buffer.
  std::mt19937 random(11);
  std::string bytes;
  std::vector<int64_t> offsets;
  std::vector<std::string> expected;
  while (bytes.size() < (std::size_t{3} << 20)) {
    // Noted before the line is appended, so it is the offset of the line's first byte.
    offsets.push_back(static_cast<int64_t>(bytes.size()));
    expected.emplace_back(random() % 9000, static_cast<char>('a' + expected.size() % 26));
    bytes += expected.back() + (random() % 2 ? "\r\n" : "\n");
  }
  TemporaryInput input(bytes);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Asked before the line is taken, the unread offset is where that line begins, however far
    // ahead the buffer has been filled.
    EXPECT_EQ(unreadOffset(input.source), offsets[i]) << "line " << i + 1;
    ASSERT_TRUE(nextLine(input.source));
  }
  EXPECT_EQ(unreadOffset(input.source), static_cast<int64_t>(bytes.size()));
  for (const std::size_t at : {std::size_t{0}, expected.size() / 2, expected.size() - 1}) {
    SCOPED_TRACE("restarted at line " + std::to_string(at + 1));
    // The last argument is the count of lines before the offset, so the next line taken is number
    // at + 1. The second and third restarts come after nextLine has returned false, so a restart
    // must also undo the end.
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
