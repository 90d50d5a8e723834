// How a reason shows the offending text: its cut and its escapes, and the
// extents taken from a line. The reasons themselves are checked through the
// readers that raise them.
#include "input/reader_diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
