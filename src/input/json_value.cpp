/*
 * Turns JSON text into a tree of JsonValue by recursive descent, and writes a text back as a JSON
 * string literal. The parser walks the text once, choosing the kind of each value from its first
 * byte. Its functions share one position, kept together with the line number and the offset where
 * that line starts; a parse function is entered with the position on the first byte of what it
 * reads and leaves it just past the last. The first fault throws, so a caller gets a whole tree or
 * none.
 */
#include "input/json_value.h"

#include <cstring>

#include "base/fatal_error.h"

// Searches the members one after another. The kind is not tested: a value that is no object has no
// members and gives nullptr. The pointer leads into this value's own vector and lasts only as long
// as that is neither changed nor destroyed.
const JsonValue* JsonValue::member(const std::string& name) const {
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

namespace {

// A recursion bound: uvred's own files nest five deep, and a file crafted
// to nest a million deep must not exhaust the stack.
constexpr int deepestNesting = 64;

// Serves one call of document(), since nothing sets the position back. It keeps references to the
// text and the path, so both must outlive it.
class JsonParser {
 public:
  JsonParser(const std::string& text, const std::string& path) : text_(text), path_(path) {}

  JsonValue document() {
    skipBlanks();
    JsonValue value = parseValue(0);
    skipBlanks();
    if (at_ < text_.size()) fault("text after the end of the document");
    return value;
  }

 private:
  // Callers use one message for a wrong byte and for the end of the text; the position tells the
  // two apart here. `tru` is reported as a text that ends inside a value, `trux` as not the word
  // true, at column 4.
  [[noreturn]] void fault(const std::string& what) const {
    if (at_ >= text_.size() && what.rfind("text after", 0) != 0)
      throw FatalError{FailureKind::ValueSyntaxError, path_,
                       "the text ends inside a value (" + what +
                           "); a results file cut short, by a full disk or an interrupted copy, "
                           "has to be written again",
                       line_, column()};
    throw FatalError{FailureKind::ValueSyntaxError, path_, what, line_, column()};
  }

  // Counts bytes, not characters: a two-byte UTF-8 character moves the column by two.
  int64_t column() const { return static_cast<int64_t>(at_ - lineStart_) + 1; }

  // The position moves nowhere else, which keeps the line number and line start in step with it.
  // It must stand before the end of the text.
  void advance() {
    if (text_[at_] == '\n') {
      ++line_;
      lineStart_ = at_ + 1;
    }
    ++at_;
  }

  void skipBlanks() {
    // strchr also finds the NUL that ends its list, so without the last test a NUL byte in the
    // text would pass as a blank.
    while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr &&
           text_[at_] != '\0')
      advance();
  }

  // What follows the word is left to the caller: `truex` passes here and is refused at the x.
  void expectWord(const char* word) {
    const std::size_t length = std::strlen(word);
    for (std::size_t i = 0; i < length; ++i) {
      if (at_ >= text_.size() || text_[at_] != word[i]) fault(std::string("not the word ") + word);
      advance();
    }
  }

  JsonValue parseValue(int depth) {
    // The document's value has depth 0, so a value at depth 64 is still read and one at depth 65
    // is refused.
    if (depth > deepestNesting) fault("values nested deeper than a results file nests them");
    if (at_ >= text_.size()) fault("a value is missing");
    JsonValue value;
    value.begin = at_;
    value.line = line_;
    value.column = column();
    const char c = text_[at_];
    if (c == '{') {
      value.kind = JsonKind::Object;
      parseObject(value, depth);
    } else if (c == '[') {
      value.kind = JsonKind::Array;
      advance();
      skipBlanks();
      // The empty array is settled before the loop, which demands a value after each comma and so
      // refuses `[1,]`.
      if (at_ < text_.size() && text_[at_] == ']') {
        advance();
      } else {
        for (;;) {
          skipBlanks();
          value.items.push_back(parseValue(depth + 1));
          skipBlanks();
          if (at_ >= text_.size()) fault("an array is not closed");
          if (text_[at_] == ']') {
            advance();
            break;
          }
          if (text_[at_] != ',') fault("a comma or ] is missing in an array");
          advance();
        }
      }
    } else if (c == '"') {
      value.kind = JsonKind::String;
      value.text = parseString();
    } else if (c == 't') {
      value.kind = JsonKind::True;
      expectWord("true");
    } else if (c == 'f') {
      value.kind = JsonKind::False;
      expectWord("false");
    } else if (c == 'n') {
      value.kind = JsonKind::Null;
      expectWord("null");
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      value.kind = JsonKind::Number;
      value.text = parseNumber();
    } else {
      fault(std::string("no value begins with '") + c + "'");
    }
    // With begin taken before the first byte was consumed, [begin, end) covers quotation marks and
    // brackets but no blanks around the value.
    value.end = at_;
    return value;
  }

  void parseObject(JsonValue& value, int depth) {
    advance();
    skipBlanks();
    if (at_ < text_.size() && text_[at_] == '}') {
      advance();
      return;
    }
    for (;;) {
      skipBlanks();
      if (at_ >= text_.size()) fault("an object is not closed");
      if (text_[at_] != '"') fault("a member's name in quotation marks is missing");
      std::string name = parseString();
      for (const auto& member : value.members)
        if (member.first == name) fault("the member \"" + name + "\" is given twice");
      skipBlanks();
      if (at_ >= text_.size() || text_[at_] != ':') fault("a colon is missing after a name");
      advance();
      skipBlanks();
      value.members.emplace_back(std::move(name), parseValue(depth + 1));
      skipBlanks();
      if (at_ >= text_.size()) fault("an object is not closed");
      if (text_[at_] == '}') {
        advance();
        return;
      }
      if (text_[at_] != ',') fault("a comma or } is missing in an object");
      advance();
    }
  }

  unsigned hexDigits() {
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_ >= text_.size()) fault("an escape is cut short");
      const char h = text_[at_];
      // 16 marks a character that is no digit, as the digits themselves reach only 15.
      const unsigned digit = h >= '0' && h <= '9'   ? static_cast<unsigned>(h - '0')
                             : h >= 'a' && h <= 'f' ? static_cast<unsigned>(h - 'a' + 10)
                             : h >= 'A' && h <= 'F' ? static_cast<unsigned>(h - 'A' + 10)
                                                    : 16u;
      if (digit == 16) fault("a \\u escape holds a character that is no hexadecimal digit");
      code = code * 16 + digit;
      advance();
    }
    return code;
  }

  // Takes a code up to 0x10FFFF that is no surrogate, as parseString ensures. Each byte after the
  // first carries six bits: 0xE9 becomes 0xC3 0xA9.
  static void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::string parseString() {
    advance();  // the opening mark
    std::string out;
    for (;;) {
      if (at_ >= text_.size()) fault("a string is not closed");
      const char c = text_[at_];
      if (c == '"') {
        advance();
        return out;
      }
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) fault("a control character inside a string");
      if (c != '\\') {
        out += c;
        advance();
        continue;
      }
      advance();
      if (at_ >= text_.size()) fault("an escape is cut short");
      const char e = text_[at_];
      advance();
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned code = hexDigits();
          if (code >= 0xD800 && code < 0xDC00) {
            if (at_ + 1 >= text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u')
              fault("a surrogate half without its other half");
            advance();
            advance();
            const unsigned low = hexDigits();
            if (low < 0xDC00 || low >= 0xE000) fault("a surrogate half without its other half");
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code < 0xE000) {
            fault("a surrogate half without its other half");
          }
          appendUtf8(out, code);
          break;
        }
        default: fault(std::string("an unknown escape \\") + e);
      }
    }
  }

  // Checks the form of the number but converts nothing, so its size is not judged here.
  std::string parseNumber() {
    const std::size_t start = at_;
    const auto digits = [&] {
      const std::size_t first = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') advance();
      if (at_ == first) fault("a number without digits where they belong");
    };
    if (text_[at_] == '-') advance();
    // A leading zero stands alone: of `01` only the 0 is taken, and the caller then refuses the 1.
    if (at_ < text_.size() && text_[at_] == '0')
      advance();
    else
      digits();
    if (at_ < text_.size() && text_[at_] == '.') {
      advance();
      digits();
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      advance();
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) advance();
      digits();
    }
    return text_.substr(start, at_ - start);
  }

  const std::string& text_;
  const std::string& path_;
  std::size_t at_ = 0;
  int64_t line_ = 1;
  std::size_t lineStart_ = 0;
};

}  // namespace

// The tree owns its strings, so it may outlive the text; begin and end are mere offsets into it.
JsonValue parseJson(const std::string& text, const std::string& path) {
  return JsonParser(text, path).document();
}

std::string jsonString(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    // Unsigned, so that bytes of UTF-8 sequences are not taken for control characters and pass
    // unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}
