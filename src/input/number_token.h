// A number token of the free-form reader, validated and measured in one sweep
// straight from the line, then converted to the destination's type.
//
// A token holds digits, the signs + and -, at most one period and at most one
// exponent letter (D, E or Q, either case). As a real it reads: an optional
// sign, a mantissa of digits with at most one period and at least one digit,
// then optionally an exponent letter with an optional sign and digits (no
// digits: exponent 0), or a sign and digits with no letter (5-1 is 0.5).
// A token breaking the character rules is a syntax fault; one that keeps them
// but does not read as a real (1E5-2) is a conversion fault.
//
// Performance-critical (bench/reader_bench, bench/run): the scan and the
// common conversion are inline so that the reader's statement loop keeps the
// token in registers.
#pragma once

#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "input/nearest_float.h"

enum class TokenFault : uint8_t { None, Syntax, Conversion };

struct NumberToken {
  const char* begin = nullptr;
  const char* end = nullptr;  // the character that ended the token
  // The value is mantissa * 10^exponent when significantDigits <= 19; with
  // more digits mantissa holds the first 19 and exponent is adjusted to them.
  uint64_t mantissa = 0;
  int64_t exponent = 0;
  int64_t significantDigits = 0;
  bool negative = false;
  bool integerForm = false;     // neither a period nor an exponent letter
  bool signedExponent = false;  // a sign directly after the mantissa's digits
  TokenFault fault = TokenFault::None;
};

namespace numberToken {

enum CharClass : uint8_t { otherChar, digitChar, signChar, periodChar, letterChar, endChar };

inline constexpr std::array<uint8_t, 256> charClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (int c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = digitChar;
  classes['+'] = classes['-'] = signChar;
  classes['.'] = periodChar;
  for (char c : "DEQdeq") classes[static_cast<unsigned char>(c)] = letterChar;
  for (char c : " \t,/)*\n") classes[static_cast<unsigned char>(c)] = endChar;
  classes[0] = otherChar;  // the arrays' terminating NUL
  return classes;
}();

inline uint8_t classOf(char c) { return charClasses[static_cast<unsigned char>(c)]; }

// 10 or more when c is not a digit.
inline unsigned digitOf(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

inline constexpr int64_t exponentCap = 1000000000;  // far beyond any finite value

inline constexpr uint64_t digitPowers[] = {1,      10,      100,      1000,     10000,
                                           100000, 1000000, 10000000, 100000000};

// The eight bytes at p as one word, each digit's byte turned into its value,
// and in `count` how many of them, from the first, are digits. p[0] to p[7]
// must be readable; the bytes after the first that is not a digit count for
// nothing. On a little-endian machine (every one this program is built for)
// the first character is the word's lowest byte, and a carry runs from a
// byte only into the bytes after it, so no byte past the digits can change
// what they read.
inline uint64_t digitBytes(const char* p, unsigned& count) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the bytes of a word in text order");
  uint64_t chunk;
  std::memcpy(&chunk, p, sizeof chunk);
  // A digit's byte becomes its value, 0 to 9: both its high nibble and that
  // of the byte plus 6 are 0, as for no other byte.
  const uint64_t digits = chunk ^ 0x3030303030303030u;
  const uint64_t others = (digits | (digits + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u;
  count = others == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(others)) / 8;
  return digits;
}

// The number written by the first `count` digits (1 to 8) of a word that
// digitBytes gave.
inline uint64_t valueOfDigits(uint64_t digits, unsigned count) {
  // The digits as the last bytes of eight, the first ones zeros; then
  // pairs, fours and all eight combined by multiplications.
  uint64_t word = digits << (8 * (8 - count));
  word = word * 10 + (word >> 8);
  word = ((word & 0x000000FF000000FFu) * (100 + (uint64_t{1000000} << 32)) +
          ((word >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t{10000} << 32))) >>
         32;
  return word & 0xFFFFFFFFu;
}

// The digits at p, up to eight, read at once (as digitBytes): their count,
// and in `value` the number they write.
inline unsigned leadingDigits(const char* p, uint64_t& value) {
  unsigned count;
  const uint64_t digits = digitBytes(p, count);
  value = count == 0 ? 0 : valueOfDigits(digits, count);
  return count;
}

// Sets the end and fault of a token that does not read as a real.
void classify(NumberToken& token);

// The conversion of every token that the fast paths (exactDouble,
// nearestFloatOf) do not take.
TokenFault floatSlowly(const NumberToken& token, float& value);
TokenFault doubleSlowly(const NumberToken& token, double& value);

inline constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// mantissa * 10^exponent as a correctly rounded double, when the mantissa is
// exact in a double and 10^exponent is too: one IEEE operation on exact
// operands. False for any other token.
inline bool exactDouble(const NumberToken& token, double& value) {
  if (token.significantDigits > 19 || token.mantissa > (uint64_t{1} << 53) ||
      token.exponent < -22 || token.exponent > 22)
    return false;
  const double mantissa = static_cast<double>(token.mantissa);
  const double magnitude = token.exponent < 0 ? mantissa / powersOfTen[-token.exponent]
                                              : mantissa * powersOfTen[token.exponent];
  value = token.negative ? -magnitude : magnitude;
  return true;
}

// The smallest and largest magnitudes exactDouble gives, but for zero: a
// token it takes converts to a normal float, too (plain_record.h checks
// numbers by this).
static_assert(1e-22 > FLT_MIN && 9007199254740992e22 < FLT_MAX,
              "exactDouble gives no subnormal float");

}  // namespace numberToken

// Whether a value that begins at text, for an integer or real destination,
// is a number token: a digit, a sign, or a period that is not directly
// followed by T or F (.T. is a truth value). text[1] must be readable when
// text[0] is a period, as it is in a line that ends with an LF.
inline bool startsNumberToken(const char* text) {
  const uint8_t kind = numberToken::classOf(*text);
  if (kind == numberToken::periodChar) {
    const char next = text[1];
    return next != 'T' && next != 't' && next != 'F' && next != 'f';
  }
  return kind == numberToken::digitChar || kind == numberToken::signChar;
}

// Scans the token that starts at text. It must be followed, at the latest, by
// an LF (every line of a LineSource is). An asterisk at end makes the token a
// repeat count.
[[gnu::always_inline]] inline NumberToken scanNumberToken(const char* text) {
  using namespace numberToken;
  // One object, returned from every exit, so that it is built in place.
  NumberToken token;
  token.begin = text;
  const char* p = text;
  if (classOf(*p) == signChar) token.negative = *p++ == '-';

  uint64_t mantissa = 0;
  int64_t digits = 0;
  int64_t exponent = 0;
  bool anyDigit = false;
  while (*p == '0') ++p, anyDigit = true;
  for (unsigned d; (d = digitOf(*p)) < 10; ++p) {
    if (digits < 19)
      mantissa = mantissa * 10 + d;
    else
      ++exponent;
    ++digits;
  }
  const bool period = *p == '.';
  if (period) {
    ++p;
    if (digits == 0)
      while (*p == '0') ++p, --exponent, anyDigit = true;
    for (unsigned d; (d = digitOf(*p)) < 10; ++p) {
      if (digits < 19) mantissa = mantissa * 10 + d, --exponent;
      ++digits;
    }
  }
  if (!anyDigit && digits == 0) {
    classify(token);
    return token;
  }

  int64_t written = 0;
  const uint8_t kind = classOf(*p);
  const bool letter = kind == letterChar;
  if (letter || kind == signChar) {
    token.signedExponent = !letter;
    if (letter) ++p;
    bool negativeExponent = false;
    if (classOf(*p) == signChar) {
      negativeExponent = *p++ == '-';
      if (digitOf(*p) >= 10) {
        classify(token);
        return token;
      }
    }
    for (unsigned d; (d = digitOf(*p)) < 10; ++p)
      if (written < exponentCap) written = written * 10 + d;
    if (negativeExponent) written = -written;
  }
  if (classOf(*p) != endChar) {
    classify(token);
    return token;
  }

  token.end = p;
  token.mantissa = mantissa;
  token.significantDigits = digits;
  token.exponent = exponent + written;
  token.integerForm = !period && !letter;
  return token;
}

// Rounded to nearest, ties to even. Conversion fault for a magnitude that
// rounds beyond the largest finite value; a tiny one becomes a subnormal or a
// zero of the token's sign.
inline TokenFault toFloat(const NumberToken& token, float& value) {
  if (token.fault == TokenFault::None && token.significantDigits <= 19) {
    if (token.mantissa == 0) {
      value = token.negative ? -0.0f : 0.0f;
      return TokenFault::None;
    }
    if (nearestFloatByDouble(token.mantissa, token.exponent, token.negative, value) ||
        nearestFloatOf(token.mantissa, token.exponent, token.negative, value))
      return TokenFault::None;
  }
  return numberToken::floatSlowly(token, value);
}

inline TokenFault toDouble(const NumberToken& token, double& value) {
  if (token.fault == TokenFault::None && numberToken::exactDouble(token, value))
    return TokenFault::None;
  return numberToken::doubleSlowly(token, value);
}

// Whether the token converts to a float (its fault, None where it does),
// converting it only where that can fail: a token exactDouble would take
// lies among the normal floats.
inline TokenFault checkToFloat(const NumberToken& token) {
  if (token.fault != TokenFault::None) return token.fault;
  if (token.significantDigits <= 19 && token.mantissa <= (uint64_t{1} << 53) &&
      token.exponent >= -22 && token.exponent <= 22)
    return TokenFault::None;
  float value;
  return toFloat(token, value);
}

// Integer form: the value, a conversion fault outside the int32 range or for
// a sign after a digit. Real form: the double value truncated toward zero, a
// conversion fault when that lies outside the int32 range.
TokenFault toInt32(const NumberToken& token, int32_t& value);
