// Fuzz target of the free-form reader: one or two statements over a list of
// destinations chosen by the input's first bytes, read from the rest.
//
//   byte 0   bit 0: standard input's way of reading, one byte at a time
//            bit 1: the statement continues a line after a record's lead
//            bit 2: a second statement over the same list follows
//   byte 1   the number of destinations, 0 to 8
//   then     one byte per destination: kind (integer, real, text) and, for
//            a text, its length from 1 to 40
//   the rest the lines the statements read
//
// Besides the sanitizers, it checks: a statement assigns or raises one of the
// reader's kinds, naming the source, with a reason of one printable line that
// gives the place; no real ever becomes infinite or NaN; reading the bytes
// one at a time or in blocks, with LF or CR LF line ends, gives the same
// values and the same failures, reasons and all;
// each text area is its own heap block of exactly its length, so any write
// beyond it is caught; and where the first line holds a single value for a
// single destination, that value is worked out here independently: a real
// token is the correctly rounded value of its decimal (strtof of the token
// rewritten with an E exponent), an integer the token's exact value or a
// conversion error, a text its first n characters blank-padded.
//
// Besides, the input's last six bytes make a decimal at or beside the
// midpoint between two floats, where a second rounding through double would
// go wrong, and a statement of one real must read it as strtof does:
//   4 bytes  a float's bits: its sign, and a finite magnitude (folded into
//            range) whose midpoint to the next float up is taken
//   1 byte   low nibble: which of the decimals around it (modulo 9); high
//            nibble plus 1: the digits of its shortened forms
//   1 byte   the syntax: bits 0-1 the period (none, after the first digit,
//            trailing, leading), bits 2-3 the exponent (letter and sign,
//            letter, sign alone, none), bits 4-6 the letter, bit 7 leading
//            zeros (for no exponent: a letter alone)
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "../tests/support/float_midpoints.h"
#include "input/free_form_reader.h"
#include "memory_source.h"
#include "particles/particle_file_reader.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What a single destination must hold after a statement, or the kind the
// statement must raise.
struct Oracle {
  bool unchanged = false;            // a null value or a slash
  std::optional<FailureKind> fails;  // the kind the statement must raise
  float real = 0.0f;
  int32_t integer = 0;
  std::string text;  // already cut and padded to the destination's length
};

// A number token as the reader's rules define it, matched at the start of
// `r`, followed by a character that ends a token (or by nothing). Returns
// the token rewritten as sign, mantissa, "E", exponent, or nothing when `r`
// does not start with such a token.
struct Token {
  std::string decimal;  // for strtof and strtod
  bool integerForm = false;
  bool signedExponentForm = false;  // 5-1: an exponent sign with no letter
};

std::optional<Token> matchToken(const std::string& r) {
  std::size_t i = 0;
  Token token;
  std::string mantissa;
  if (i < r.size() && (r[i] == '+' || r[i] == '-')) mantissa += r[i++];
  int digits = 0;
  bool period = false;
  while (i < r.size() && (isDigit(r[i]) || (r[i] == '.' && !period))) {
    if (r[i] == '.')
      period = true;
    else
      ++digits;
    mantissa += r[i++];
  }
  if (digits == 0) return std::nullopt;
  std::string exponent = "0";
  bool letter = false;
  if (i < r.size() && std::strchr("DEQdeq", r[i]) != nullptr && r[i] != '\0') {
    letter = true;
    ++i;
    std::string written;
    if (i < r.size() && (r[i] == '+' || r[i] == '-')) {
      written += r[i++];
      if (i >= r.size() || !isDigit(r[i])) return std::nullopt;  // 1.5E+ breaks the rules
    }
    while (i < r.size() && isDigit(r[i])) written += r[i++];
    if (!written.empty()) exponent = written;
  } else if (i + 1 < r.size() && (r[i] == '+' || r[i] == '-') && isDigit(r[i + 1])) {
    token.signedExponentForm = true;
    exponent = r[i++];
    while (i < r.size() && isDigit(r[i])) exponent += r[i++];
  }
  if (i < r.size() && std::strchr(" \t,/)", r[i]) == nullptr) return std::nullopt;
  if (i < r.size() && r[i] == '\0') return std::nullopt;
  token.integerForm = !period && !letter;
  token.decimal = mantissa + "E" + exponent;
  return token;
}

// The first line of the statements' text as the LineSource cuts it, without
// its leading blanks; nothing when the oracle does not apply.
std::optional<std::string> firstLineRest(const uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const char* lf = static_cast<const char*>(std::memchr(text, '\n', size));
  std::string line(text, lf ? static_cast<std::size_t>(lf - text) : size);
  // One CR before the line's end goes, also on a last line without LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line == "\x1a") return std::nullopt;
  std::size_t first = 0;
  while (first < line.size() && isBlank(line[first])) ++first;
  if (first == line.size()) return std::nullopt;  // the value is on a later line
  return line.substr(first);
}

std::optional<Oracle> numberOracle(const std::string& r, DestinationKind kind) {
  Oracle oracle;
  if (r[0] == ',' || r[0] == '/') {
    oracle.unchanged = true;
    return oracle;
  }
  const std::optional<Token> token = matchToken(r);
  if (!token) return std::nullopt;
  errno = 0;
  if (kind == DestinationKind::Real) {
    oracle.real = std::strtof(token->decimal.c_str(), nullptr);
    if (std::isinf(oracle.real)) oracle.fails = FailureKind::ValueConversionError;
    return oracle;
  }
  if (token->integerForm) {
    if (token->signedExponentForm) {
      oracle.fails = FailureKind::ValueConversionError;  // a sign after a digit
      return oracle;
    }
    const std::string digits = token->decimal.substr(0, token->decimal.size() - 2);  // drop "E0"
    const long long value = std::strtoll(digits.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
      oracle.fails = FailureKind::ValueConversionError;
    else
      oracle.integer = static_cast<int32_t>(value);
    return oracle;
  }
  const double value = std::trunc(std::strtod(token->decimal.c_str(), nullptr));
  if (std::isinf(value) || value < INT32_MIN || value > INT32_MAX)
    oracle.fails = FailureKind::ValueConversionError;  // the reader's documented choice
  else
    oracle.integer = static_cast<int32_t>(value);
  return oracle;
}

std::optional<Oracle> textOracle(const std::string& r, int32_t length) {
  Oracle oracle;
  if (r[0] == ',' || r[0] == '/') {
    oracle.unchanged = true;
    return oracle;
  }
  std::string value;
  if (r[0] == '\'' || r[0] == '"') {
    std::size_t i = 1;
    for (;; ++i) {
      if (i == r.size()) return std::nullopt;  // the value goes on to the next line
      if (r[i] != r[0]) {
        value += r[i];
      } else if (i + 1 < r.size() && r[i + 1] == r[0]) {
        value += r[i++];
      } else {
        break;
      }
    }
  } else {
    // A repeat count (digits, perhaps signed, then an asterisk) is left to
    // the other invariants.
    std::size_t i = (r[0] == '+' || r[0] == '-') ? 1 : 0;
    while (i < r.size() && isDigit(r[i])) ++i;
    if (i < r.size() && r[i] == '*') return std::nullopt;
    const std::size_t end = r.find_first_of(std::string(" \t,/\0", 5));
    value = r.substr(0, end);
  }
  if (value.size() > textWorkAreaLength) {
    oracle.fails = FailureKind::ValueSyntaxError;
    return oracle;
  }
  value.resize(static_cast<std::size_t>(length), ' ');
  oracle.text = value;
  return oracle;
}

struct Destinations {
  std::size_t count = 0;
  Destination list[8];
  int32_t integers[8];
  float reals[8];
  char* texts[8] = {};

  ~Destinations() {
    for (char* text : texts) std::free(text);
  }
};

void setUp(Destinations& d, const uint8_t* kinds, std::size_t count) {
  d.count = count;
  for (std::size_t i = 0; i < count; ++i) {
    const int kind = kinds[i] % 3;
    d.integers[i] = 0x5a5a5a5a;
    d.reals[i] = 0x1.5a5a5ap-3f;
    if (kind == 0) {
      d.list[i] = integerDestination(d.integers[i]);
    } else if (kind == 1) {
      d.list[i] = realDestination(d.reals[i]);
    } else {
      const int32_t length = 1 + (kinds[i] / 3) % 40;
      // Exactly the area's length, so that the address sanitizer reports
      // the first byte written beyond it.
      d.texts[i] = static_cast<char*>(std::malloc(static_cast<std::size_t>(length)));
      std::memset(d.texts[i], '#', static_cast<std::size_t>(length));
      d.list[i] = textDestination(d.texts[i], length);
    }
  }
}

void checkReals(const Destinations& d) {
  for (std::size_t i = 0; i < d.count; ++i)
    if (d.list[i].kind == DestinationKind::Real) FUZZ_CHECK(std::isfinite(d.reals[i]));
}

// Runs one statement; the kind it raised, if any, with its reason.
std::optional<FailureKind> runStatement(FreeFormReader& reader, Destinations& d,
                                        std::string& reason) {
  try {
    readStatement(reader, d.list, d.count);
  } catch (const FatalError& error) {
    FUZZ_CHECK(isReadError(error.kind));
    FUZZ_CHECK(error.path == fuzzPath);
    FUZZ_CHECK(isReaderReason(error.kind, placedReason(error)));
    checkReals(d);
    reason = placedReason(error);
    return error.kind;
  }
  checkReals(d);
  return std::nullopt;
}

void checkOracle(const Oracle& oracle, const Destinations& d, std::optional<FailureKind> raised) {
  if (oracle.fails) {
    FUZZ_CHECK(raised == oracle.fails);
    return;
  }
  FUZZ_CHECK(!raised);
  const Destination& destination = d.list[0];
  switch (destination.kind) {
    case DestinationKind::Integer:
      FUZZ_CHECK(d.integers[0] == (oracle.unchanged ? 0x5a5a5a5a : oracle.integer));
      break;
    case DestinationKind::Real: {
      const float expected = oracle.unchanged ? 0x1.5a5a5ap-3f : oracle.real;
      FUZZ_CHECK(std::memcmp(&d.reals[0], &expected, sizeof expected) == 0);
      break;
    }
    case DestinationKind::Text: {
      const std::size_t length = static_cast<std::size_t>(destination.length);
      const std::string expected = oracle.unchanged ? std::string(length, '#') : oracle.text;
      FUZZ_CHECK(std::string(d.texts[0], length) == expected);
      break;
    }
  }
}

// The destinations' bytes, to compare two passes over the same statements.
std::string stateOf(const Destinations& d) {
  std::string state;
  for (std::size_t i = 0; i < d.count; ++i) {
    const Destination& destination = d.list[i];
    if (destination.kind == DestinationKind::Integer)
      state.append(reinterpret_cast<const char*>(&d.integers[i]), sizeof(int32_t));
    else if (destination.kind == DestinationKind::Real)
      state.append(reinterpret_cast<const char*>(&d.reals[i]), sizeof(float));
    else
      state.append(d.texts[i], static_cast<std::size_t>(destination.length));
  }
  return state;
}

struct Pass {
  std::optional<FailureKind> first;
  std::optional<FailureKind> second;
  std::string reason;  // of the failure, if either statement failed
  std::string state;
  bool operator==(const Pass& other) const {
    return first == other.first && second == other.second && reason == other.reason &&
           state == other.state;
  }
};

int source = memoryFile("statement");

// Reads the statements of one input from `text`. The oracle, where it
// applies, judges the first statement.
Pass readPass(const uint8_t* kinds, std::size_t count, const std::string& text, uint8_t flags,
              bool judge) {
  Destinations d;
  setUp(d, kinds, count);
  refill(source, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  LineSource& lines = reusedSource();
  openLineSource(lines, source, fuzzPath, (flags & 1) != 0);
  FreeFormReader reader;
  reader.source = &lines;
  Pass pass;
  const bool continues = (flags & 2) != 0;
  if (continues && !readFixedField(lines)) return pass;
  pass.first = runStatement(reader, d, pass.reason);

  if (judge && !continues && count == 1) {
    if (const std::optional<std::string> rest =
            firstLineRest(reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
      const Destination& destination = d.list[0];
      const std::optional<Oracle> oracle = destination.kind == DestinationKind::Text
                                               ? textOracle(*rest, destination.length)
                                               : numberOracle(*rest, destination.kind);
      if (oracle) checkOracle(*oracle, d, pass.first);
    }
  }
  if (!pass.first && (flags & 4) != 0) pass.second = runStatement(reader, d, pass.reason);
  pass.state = stateOf(d);
  return pass;
}

// The decimal in the syntax the byte chooses (see the top of the file).
std::string midpointToken(bool negative, const Decimal& d, uint8_t syntax) {
  std::string token = negative ? "-" : "";
  unsigned exponentForm = (syntax >> 2) & 3;
  const char letter = "EeDdQqEe"[(syntax >> 4) & 7];
  if (exponentForm == 3 && d.exponent >= -60 && d.exponent <= 60) {
    std::string written = d.digits;
    if (d.exponent >= 0) {
      written.append(static_cast<std::size_t>(d.exponent), '0');
    } else {
      const std::size_t after = static_cast<std::size_t>(-d.exponent);
      if (after > written.size()) written.insert(0, after - written.size(), '0');
      written.insert(written.size() - after, 1, '.');
    }
    token += written;
    if ((syntax & 0x80) != 0) token += letter;  // a letter alone: exponent 0
    return token;
  }
  if (exponentForm == 3) exponentForm = 1;
  std::string written = ((syntax & 0x80) != 0 ? "00" : "") + d.digits;
  const std::size_t zeros = written.size() - d.digits.size();
  int exponent = d.exponent;
  switch (syntax & 3) {
    case 0: break;
    case 1:
      exponent += static_cast<int>(written.size() - zeros - 1);
      written.insert(zeros + 1, 1, '.');
      break;
    case 2: written += '.'; break;
    default:
      exponent += static_cast<int>(written.size());
      written.insert(0, 1, '.');
      break;
  }
  token += written;
  const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
  if (exponentForm == 2) return token + (exponent < 0 ? "-" : "+") + magnitude;  // 5-1
  token += letter;
  if (exponent < 0)
    token += '-';
  else if (exponentForm == 0)
    token += '+';
  return token + magnitude;
}

void checkMidpoint(const uint8_t* data, std::size_t size, bool byteAtATime) {
  if (size < 6) return;
  const uint8_t* tail = data + size - 6;
  uint32_t bits;
  std::memcpy(&bits, tail, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  bits = (bits & 0x7fffffff) % 0x7f800000;
  const Decimal d = decimalsAround(midpointAbove(bits), 1 + (tail[4] >> 4))[(tail[4] & 15) % 9];
  const std::string line = midpointToken(negative, d, tail[5]) + "\n";

  const uint8_t realKind = 1;
  Destinations destinations;
  setUp(destinations, &realKind, 1);
  refill(source, reinterpret_cast<const uint8_t*>(line.data()), line.size());
  LineSource& lines = reusedSource();
  openLineSource(lines, source, fuzzPath, byteAtATime);
  FreeFormReader reader;
  reader.source = &lines;
  std::string reason;
  const std::optional<FailureKind> raised = runStatement(reader, destinations, reason);

  const float expected = std::strtof(plainText(negative, d).c_str(), nullptr);
  if (std::isinf(expected)) {
    FUZZ_CHECK(raised == FailureKind::ValueConversionError);
  } else {
    FUZZ_CHECK(!raised);
    FUZZ_CHECK(std::memcmp(&destinations.reals[0], &expected, sizeof expected) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  checkMidpoint(data, size, size > 0 && (data[0] & 1) != 0);
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const std::size_t count = data[1] % 9u;
  if (size < 2 + count) return 0;
  const uint8_t* kinds = data + 2;
  const std::string text(reinterpret_cast<const char*>(data + 2 + count), size - 2 - count);

  const Pass pass = readPass(kinds, count, text, flags, true);
  // Read one byte at a time, as standard input is, or in blocks, as files
  // are: the statements cannot tell.
  FUZZ_CHECK(readPass(kinds, count, text, flags ^ 1, false) == pass);
  // Nor can they tell CR LF line ends from LF ones.
  if (text.find('\r') == std::string::npos) {
    std::string crlf;
    for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    FUZZ_CHECK(readPass(kinds, count, crlf, flags, false) == pass);
  }
  return 0;
}
