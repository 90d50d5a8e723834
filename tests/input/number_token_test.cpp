#include "input/number_token.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

namespace {

// Tokens are scanned from a line, which always ends in an LF.
NumberToken scan(const std::string& token) {
  static std::string line;
  line = token + '\n';
  return scanNumberToken(line.c_str());
}

uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

uint64_t bitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// ---- Where a token ends, and which fault it has -------------------------------

TEST(NumberToken, EndsBeforeEachEndingCharacter) {
  for (const char* text : {"1.5 x", "1.5\tx", "1.5,x", "1.5/x", "1.5)x", "1.5*x", "1.5\n"}) {
    const NumberToken token = scanNumberToken(text);
    EXPECT_EQ(token.end - text, 3) << text;
    EXPECT_EQ(token.fault, TokenFault::None) << text;
  }
}

struct FaultCase {
  std::string token;
  TokenFault asReal;
  TokenFault asInteger;
};

constexpr TokenFault none = TokenFault::None;
constexpr TokenFault syntax = TokenFault::Syntax;
constexpr TokenFault conversion = TokenFault::Conversion;

const FaultCase faultCases[] = {
    {"1.5", none, none},
    {"5-1", none, conversion},  // a sign after a digit: an exponent, not an integer
    {"1+5", none, conversion},
    {"-5", none, none},
    {"1.5E", none, none},
    {"1E+5", none, none},
    {"1.-5", none, none},
    {"", syntax, syntax},
    {"+", syntax, syntax},
    {"-", syntax, syntax},
    {".", syntax, syntax},
    {"-.", syntax, syntax},
    {"E5", syntax, syntax},
    {".E5", syntax, syntax},
    {"1.2.3", syntax, syntax},
    {"1E2E3", syntax, syntax},
    {"1E2D", syntax, syntax},
    {"+-1", syntax, syntax},
    {"1E+-2", syntax, syntax},
    {"1E+", syntax, syntax},
    {"1-", syntax, syntax},
    {"1.5x", syntax, syntax},
    {"abc", syntax, syntax},
    {"inf", syntax, syntax},
    {"nan", syntax, syntax},
    {"1\r", syntax, syntax},
    {std::string("1\0", 2), syntax, syntax},
    {"1E5-2", conversion, conversion},  // a character after the exponent's digits
    {"1E5-2x", syntax, syntax},         // the character rules are checked first
    {"1E5.", conversion, conversion},
    {"1-2-3", conversion, conversion},
    {"1-E5", conversion, conversion},
    {".-5", conversion, conversion},
};

TEST(NumberToken, FaultsFollowTheCharacterRulesThenTheGrammar) {
  for (const FaultCase& c : faultCases) {
    const NumberToken token = scan(c.token);
    float real = 0.0f;
    int32_t integer = 0;
    EXPECT_EQ(toFloat(token, real), c.asReal) << '"' << c.token << '"';
    EXPECT_EQ(toInt32(token, integer), c.asInteger) << '"' << c.token << '"';
  }
}

// ---- Values --------------------------------------------------------------------

struct FloatCase {
  const char* token;
  float expected;
  const char* about;
};

const FloatCase floatCases[] = {
    {"0.1", 0x1.99999ap-4f, "nearest float to 0.1, above it"},
    {"1D-1", 0x1.99999ap-4f, "D exponent"},
    {"1q-1", 0x1.99999ap-4f, "lower-case Q exponent"},
    {"1-1", 0x1.99999ap-4f, "sign-only exponent"},
    {"16777217", 0x1p24f, "2^24 + 1: tie, to the even 2^24"},
    {"16777219", 0x1.000004p24f, "2^24 + 3: tie, to the even 2^24 + 4"},
    {"16777217.000000000000000000001", 0x1.000002p24f, "just above the tie: up (slow path)"},
    {"1.6777217e7", 0x1p24f, "the tie with an exponent"},
    {"3.4028235e38", 0x1.fffffep127f, "largest finite float"},
    {"3.4028235677973366e38", 0x1.fffffep127f, "just below the halfway point to 2^128"},
    {"1e-45", 0x1p-149f, "rounds up to the smallest subnormal"},
    {"7.1e-46", 0x1p-149f, "above half the smallest subnormal"},
    {"7e-46", 0.0f, "below half the smallest subnormal: zero"},
    {"-7e-46", -0.0f, "the zero keeps the sign"},
    {"1E-50", 0.0f, "underflow to zero"},
    {"-0", -0.0f, "negative zero"},
    {"0e999999999999", 0.0f, "zero with a huge exponent"},
    {"000000000000000000000000001.5", 1.5f, "leading zeros are not significant"},
    {"0.000000000000000000000000015", 0x1.291b0ap-86f, "leading fraction zeros"},
    // Each decimal's nearest double is the midpoint between two floats, and
    // the decimal lies on the side of the odd one.
    {"9.67498269e-11", 0x1.a9829ep-34f, "below the midpoint 0x1.a9829fp-34"},
    {"76.01402664184571", 0x1.300e5ep+6f, "above the midpoint 0x1.300e5dp+6"},
    {"8.04624287e26", 0x1.4cc8eap+89f, "above the midpoint 0x1.4cc8e9p+89"},
    {"5.85052973E+21", 0x1.3d286ap+72f, "above the midpoint 0x1.3d2869p+72"},
    {"9007198547897747e22", 0x1.0f0ceep+126f, "below the midpoint 0x1.0f0cefp+126"},
    {"0.05204344727098942", 0x1.aa5706p-5f, "above the midpoint 0x1.aa5705p-5"},
};

TEST(NumberToken, RealsRoundToNearestEven) {
  for (const FloatCase& c : floatCases) {
    float value = 123.0f;
    EXPECT_EQ(toFloat(scan(c.token), value), TokenFault::None) << c.token;
    EXPECT_EQ(bitsOf(value), bitsOf(c.expected)) << c.token << ": " << c.about;
  }
}

TEST(NumberToken, RealsBeyondTheLargestFloatAreConversionFaults) {
  for (const char* token : {"3.4028235677973367e38", "1E39", "-1e39", "1e999999999999"}) {
    float value = 0.0f;
    EXPECT_EQ(toFloat(scan(token), value), TokenFault::Conversion) << token;
  }
}

// ---- The fast path against std::from_chars ------------------------------------

// A random token in the reader's syntax and the same number in the syntax of
// std::from_chars.
struct GeneratedToken {
  std::string token;
  std::string reference;
};

GeneratedToken generateToken(std::mt19937_64& engine) {
  // A number from 0 to n - 1.
  auto random = [&engine](unsigned n) { return static_cast<unsigned>(engine() % n); };
  GeneratedToken g;
  const unsigned sign = random(3);
  if (sign == 1) g.token += '+';
  if (sign == 2) g.token += '-', g.reference += '-';
  // Mostly the 1 to 9 digits of real files, sometimes up to 20 or 25, to go
  // past what the fast path takes.
  const unsigned shape = random(16);
  const unsigned digits = shape < 12 ? 1 + random(9) : shape < 15 ? 1 + random(20) : 1 + random(25);
  const unsigned leadingZeros = random(8) == 0 ? random(4) : 0;
  std::string mantissa(leadingZeros, '0');
  for (unsigned i = 0; i < digits; ++i) mantissa += static_cast<char>('0' + random(10));
  if (random(4) != 0) mantissa.insert(random(static_cast<unsigned>(mantissa.size()) + 1), 1, '.');
  g.token += mantissa;
  g.reference += mantissa;

  const int exponent = static_cast<int>(random(85)) - 45;
  const std::string exponentDigits = std::to_string(exponent < 0 ? -exponent : exponent);
  switch (random(5)) {
    case 0:  // none
      break;
    case 1:  // a letter alone means exponent 0
      g.token += "DEQdeq"[random(6)];
      break;
    case 2:  // sign-only exponent
      g.token += (exponent < 0 ? "-" : "+") + exponentDigits;
      g.reference += "e" + std::to_string(exponent);
      break;
    default: {  // letter, with a sign where negative or at random
      g.token += "DEQdeq"[random(6)];
      if (exponent < 0) g.token += '-';
      else if (random(2)) g.token += '+';
      g.token += exponentDigits;
      g.reference += "e" + std::to_string(exponent);
      break;
    }
  }
  return g;
}

// from_chars reports both overflow and underflow as out of range; the double
// of the same text tells which.
template <typename T>
TokenFault referenceValue(const std::string& text, T& value) {
  const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
  if (result.ec != std::errc::result_out_of_range) return TokenFault::None;
  double wide = 0;  // the generated tokens stay within the range of double
  std::from_chars(text.data(), text.data() + text.size(), wide);
  if (wide > 1 || wide < -1) return TokenFault::Conversion;
  value = text[0] == '-' ? -T{0} : T{0};
  return TokenFault::None;
}

TEST(NumberToken, AgreesWithFromCharsOnMillionsOfTokens) {
  std::mt19937_64 random(20240611);
  int differences = 0;
  for (int i = 0; i < 4000000 && differences < 10; ++i) {
    const GeneratedToken g = generateToken(random);
    const NumberToken token = scan(g.token);

    float expectedFloat = 0.0f, gotFloat = 0.0f;
    const TokenFault floatFault = referenceValue(g.reference, expectedFloat);
    const TokenFault gotFloatFault = toFloat(token, gotFloat);
    if (gotFloatFault != floatFault || (floatFault == TokenFault::None && bitsOf(gotFloat) != bitsOf(expectedFloat))) {
      ++differences;
      ADD_FAILURE() << g.token << " as float: got " << gotFloat << ", from_chars " << expectedFloat;
    }

    double expectedDouble = 0.0, gotDouble = 0.0;
    const TokenFault doubleFault = referenceValue(g.reference, expectedDouble);
    const TokenFault gotDoubleFault = toDouble(token, gotDouble);
    if (gotDoubleFault != doubleFault || (doubleFault == TokenFault::None && bitsOf(gotDouble) != bitsOf(expectedDouble))) {
      ++differences;
      ADD_FAILURE() << g.token << " as double: got " << gotDouble << ", from_chars " << expectedDouble;
    }
  }
}

}  // namespace
