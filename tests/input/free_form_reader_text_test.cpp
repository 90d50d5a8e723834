// The free-form reader into text destinations: quoted and unquoted texts,
// their padding and cut, and repeated texts.
#include "input/free_form_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "statement_checks.h"
#include "temporary_input.h"

namespace {

// ---- Text destinations ------------------------------------------------------------

struct TextRow {
  std::string input;
  int32_t length;
  std::string expected;
};

// The first rows are the reader's text rules one by one: unquoted values end
// at a blank, comma or slash, quoted ones keep them, marks doubled inside.
const TextRow textRows[] = {
    {"abc", 40, padded("abc", 40)},
    {"'my file.txt'", 40, padded("my file.txt", 40)},
    {"'it''s'", 40, padded("it's", 40)},
    {"\"x'y\"", 40, padded("x'y", 40)},
    {"a,b", 40, padded("a", 40)},
    {"data/run1.txt", 40, padded("data", 40)},
    {std::string(50, 'z'), 40, std::string(40, 'z')},
    {"'ab\ncd'", 40, padded("abcd", 40)},
    // Further: empty quoted values, text right after a closing mark, marks
    // at a line's end, values over several lines, CR before LF.
    {"''", 5, "     "},
    {"'ab'cd", 5, "ab   "},
    {"\"a\"\"b\"", 5, "a\"b  "},
    {"'a\"b'", 5, "a\"b  "},
    {"'ab'\n'cd'", 5, "ab   "},  // a mark at the line's end closes the value
    {"'ab''\n'", 5, "ab'  "},
    {"'ab\n'", 5, "ab   "},
    {"'ab\n\n\ncd'", 5, "abcd "},
    {"abc\r\r\n", 5, "abc\r "},  // CR CR LF: one CR stays, in the text
    {"abc\r\n", 5, "abc  "},
    {"abc\tdef", 5, "abc  "},
    {std::string("ab\0cd", 5), 5, "ab   "},
    {"p:0)", 30, padded("p:0)", 30)},
    {")", 5, ")    "},
    {"(1.5)x'y'", 12, "(1.5)x'y'   "},
    {"T", 3, "T  "},
    {"12", 3, "12 "},
    {"-3*x", 5, "-3*x "},  // no repeat count for texts with a sign
    {"\x80\xff", 3, "\x80\xff "},
    {"abcdef", 3, "abc"},
    {"3*'ab'", 3, "ab "},
    {"2*", 3, "old"},
    {",", 3, "old"},
    {"/", 3, "old"},
    {"  \n  abc", 3, "abc"},
};

TEST(TextDestination, ReadsEveryRow) {
  for (const TextRow& row : textRows) {
    TemporaryInput input(row.input);
    std::string text = padded("old", static_cast<std::size_t>(row.length));
    readStatement(input.reader, {textDestination(&text[0], row.length)});
    EXPECT_EQ(text, row.expected) << '"' << row.input << '"';
  }
}

TEST(TextDestination, HoldsUpTo2049Characters) {
  struct LengthRow {
    std::string input;
    bool fails;
  };
  const std::string a2049(2049, 'a');
  const LengthRow rows[] = {
      {a2049, false},
      {a2049 + "a", true},
      {"'" + a2049 + "'", false},
      {"'" + a2049 + "a'", true},
      {"'" + std::string(1000, 'a') + "\n" + std::string(1049, 'a') + "'", false},
      {"'" + std::string(1000, 'a') + "\n" + std::string(1050, 'a') + "'", true},
      {"'" + std::string(2048, 'a') + "'''", false},  // the doubled mark counts once
      {"'" + std::string(2049, 'a') + "'''", true},
  };
  // Shown by their first 40 characters; a quoted one from its opening mark,
  // which stays the place of the fault when the text goes on over lines.
  const std::string unquotedTooLong =
      '"' + std::string(40, 'a') + "\"... is longer than 2049 characters";
  const std::string quotedTooLong =
      "\"'" + std::string(39, 'a') + "\"... is longer than 2049 characters";
  for (const LengthRow& row : rows) {
    TemporaryInput input(row.input);
    char text[40];
    const std::string result =
        failureOf([&] { readStatement(input.reader, {textDestination(text, 40)}); });
    EXPECT_EQ(result, row.fails ? failure(syntaxError, 1, 1,
                                          row.input[0] == '\'' ? quotedTooLong : unquotedTooLong)
                                : "")
        << "value of " << row.input.size() << " characters";
    if (!row.fails) {
      EXPECT_EQ(std::string(text, 40), std::string(40, 'a'));
    }
  }
}

TEST(TextDestination, RepeatedTextMustBeQuoted) {
  TemporaryInput quoted("3*'ab'");
  char texts[3][2];
  readStatement(quoted.reader, {textDestination(texts[0], 2), textDestination(texts[1], 2),
                                textDestination(texts[2], 2)});
  for (const auto& text : texts) EXPECT_EQ(std::string(text, 2), "ab");

  TemporaryInput unquoted("3*ab");
  EXPECT_EQ(failureOf([&] {
              readStatement(unquoted.reader,
                            {textDestination(texts[0], 2), textDestination(texts[1], 2),
                             textDestination(texts[2], 2)});
            }),
            failure(syntaxError, 1, 3, R"("ab" is a repeated text that is not quoted)"));
}

}  // namespace
