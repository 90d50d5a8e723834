// JSON text (RFC 8259) read into a tree of values, for the results files
// that uvred writes itself (--json) and reads back (--merge). Numbers are
// kept as their text, so that the reader converts each to the type it
// stands for (a float that reads back to the same single, a 64-bit
// count) with no double in between. Each value knows where it began and
// where it ended in the text, for diagnostics and for the checksum over
// the bytes of one value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum class JsonKind { Null, False, True, Number, String, Array, Object };

struct JsonValue {
  JsonKind kind = JsonKind::Null;
  std::string text;              // a string's characters (UTF-8) or a number's digits as written
  std::vector<JsonValue> items;  // an array's
  // An object's members in the order written; a name given twice is refused.
  std::vector<std::pair<std::string, JsonValue>> members;
  std::size_t begin = 0;  // its bytes in the text: [begin, end)
  std::size_t end = 0;
  int64_t line = 1;  // where it begins, from 1
  int64_t column = 1;

  // The member of that name, or nullptr.
  const JsonValue* member(const std::string& name) const;
};

// The one value of the whole text, blanks around it allowed. Raises
// FatalError ValueSyntaxError naming `path` with the line and column of
// the fault: "line 3, column 7: ..."; a text that ends inside a value
// says that it ends early, as a file cut short does.
JsonValue parseJson(const std::string& text, const std::string& path);

// A JSON string literal of the UTF-8 text, quotation marks included, with
// the characters JSON requires escaped and nothing else.
std::string jsonString(const std::string& text);
