// How a reason shows the offending text: its cut and its escapes, and the
// extents taken from a line; where a fault's place is kept. The reasons
// themselves are checked through the readers that raise them.
#include "input/reader_diagnostics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The place of a fault travels as the error's line and column, which the
// Python module hands on as they are; the diagnostic shows them before the
// reason, which never repeats them.
TEST(FaultPlace, IsTheErrorsLineAndColumnAndLeadsTheDiagnostic) {
  LineSource source;
  source.path = "/d/p.dpm";
  const std::string line = "((1 2 3) x)\n";
  source.line = line.data();
  source.lineLength = line.size() - 1;
  source.lineNumber = 7;
  const struct {
    FatalError error;
    std::optional<int64_t> line;
    std::optional<int64_t> column;
    std::string diagnostic;
  } rows[] = {
      {notARecord(source, line.data() + 9), 7, 10,
       "uvred: value syntax error: /d/p.dpm: line 7, column 10: \"x)\" is not a record "
       "\"((<numbers>) <name>)\"\n"},
      {shortDataLine(source), 7, 12,
       "uvred: end of line during a read: /d/p.dpm: line 7, column 12: a data line needs at "
       "least two characters\n"},
      {endedBeforeValues(source, 2), 7, std::nullopt,
       "uvred: end of file during a read: /d/p.dpm: line 7: the file ended before all 2 values "
       "were read\n"},
      {lineTooLong(source, 9), 9, std::nullopt,
       "uvred: value syntax error: /d/p.dpm: line 9: the line is longer than 4194304 bytes (4 "
       "MiB), the longest a line may be\n"},
      {byteOrderMarkOf(source, "UTF-16"), 1, std::nullopt,
       "uvred: value syntax error: /d/p.dpm: line 1: the file is UTF-16 text; save it as "
       "UTF-8\n"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.error.path, "/d/p.dpm");
    EXPECT_EQ(row.error.line, row.line) << row.diagnostic;
    EXPECT_EQ(row.error.column, row.column) << row.diagnostic;
    EXPECT_EQ(row.error.reason.rfind("line ", 0), std::string::npos) << row.error.reason;
    EXPECT_EQ(diagnosticText(row.error), row.diagnostic);
  }
  source.lineNumber = 0;
  EXPECT_EQ(endedBeforeValues(source, 0).line, 0) << "a file that ended before its first line";
}

TEST(Excerpt, CutsAfterFortyBytes) {
  const std::string forty(40, 'x');
  EXPECT_EQ(excerpt(forty.data(), 40), '"' + forty + '"');
  EXPECT_EQ(excerpt((forty + "y").data(), 41), '"' + forty + "\"...");
  // An escape never counts against the forty bytes, nor is it cut.
  const std::string high(41, '\xc3');
  std::string escaped;
  for (int i = 0; i < 40; ++i) escaped += "\\xc3";
  EXPECT_EQ(excerpt(high.data(), 41), '"' + escaped + "\"...");
}

TEST(Excerpt, EscapesWhatIsNotPrintable) {
  const struct {
    std::string text;
    std::string shown;
  } rows[] = {
      {"a\tb", R"("a\tb")"},
      {"a\rb", R"("a\rb")"},
      {std::string("a\0b", 3), R"("a\x00b")"},
      {"\x01\x1a\x1f", R"("\x01\x1a\x1f")"},
      {"\x7f\x80\xc3\xa9\xff", R"("\x7f\x80\xc3\xa9\xff")"},
      {R"(a"b\c)", R"("a\"b\\c")"},
      {" ~", R"(" ~")"},  // the ends of the printable range stay as they are
      {"", R"("")"},
  };
  for (const auto& row : rows) EXPECT_EQ(excerpt(row.text.data(), row.text.size()), row.shown);
}

TEST(Extents, RunToTheirEndOrTheLinesEnd) {
  EXPECT_EQ(wordLength("ab)c d\n"), 4u);
  EXPECT_EQ(wordLength("ab\tc\n"), 2u);
  EXPECT_EQ(wordLength("a,b\n"), 1u);
  EXPECT_EQ(wordLength("a/b\n"), 1u);
  EXPECT_EQ(wordLength("abc\n"), 3u);
  EXPECT_EQ(quotedLength("'it''s' x\n"), 7u);  // a doubled mark does not close it
  EXPECT_EQ(quotedLength("'a\"b' x\n"), 5u);
  EXPECT_EQ(quotedLength("'ab''\n"), 5u);  // still open at the line's end
  EXPECT_EQ(quotedLength("\"ab\n"), 3u);
  EXPECT_EQ(pairLength("(1, 2) x)\n"), 6u);
  EXPECT_EQ(pairLength("(1, 2\n"), 5u);
}

}  // namespace
