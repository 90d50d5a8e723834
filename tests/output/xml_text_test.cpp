/*
 * Checks how raw bytes become XML text and how a long name is cut to a number of characters. Each
 * table row is put through both the escaping and the length count, which must agree on what one
 * character is, even for bytes that are not UTF-8.
 */
#include "output/xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextRow {
  const char* name;
  std::string bytes;
  std::string text;
  // Counted before escaping: `<` is 1, not the 4 of `&lt;`. A replaced byte is 1 as well, so the
  // three bytes of a surrogate make 3.
  std::size_t shown;
};

TEST(XmlText, MarkupEscapedAndWhatXmlCannotHoldReplaced) {
  const std::string fffd = "\xEF\xBF\xBD";
  const TextRow rows[] = {
      {"plain", "run.txt", "run.txt", 7},
      {"markup", "a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;", 8},
      {"UTF-8 kept", "d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC \xF0\x9F\x98\x80", 8},
      {"tab, line feed and carriage return as references", "a\tb\nc\r", "a&#9;b&#10;c&#13;", 6},
      {"other control characters", std::string("a\0b\x1F\x7F", 5), "a" + fffd + "b" + fffd + "\x7F",
       5},
      {"a byte that starts no character", "a\x80z", "a" + fffd + "z", 3},
      {"a truncated sequence", "a\xC3", "a" + fffd, 2},
      {"an overlong form", "\xC0\xAF", fffd + fffd, 2},
      {"a surrogate", "\xED\xA0\x80", fffd + fffd + fffd, 3},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd, 4},
      {"the non-character U+FFFE", "\xEF\xBF\xBE", fffd + fffd + fffd, 3},
  };
  for (const TextRow& row : rows) {
    EXPECT_EQ(xmlText(row.bytes), row.text) << row.name;
    EXPECT_EQ(shownLength(row.bytes), row.shown) << row.name;
  }
}

TEST(Shortened, CutsBetweenCharactersAndMarksTheCut) {
  EXPECT_EQ(shortened("reactor.dpm", 11), "reactor.dpm");
  // The ellipsis takes one of the 8 places, which leaves seven letters.
  EXPECT_EQ(shortened("reactor.dpm", 8), "reactor\xE2\x80\xA6");
  EXPECT_EQ(shortened("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xE2\x80\xA6");
  EXPECT_EQ(shownLength(shortened("a\x80\x80\x80\x80", 3)), 3u);
}

}  // namespace
