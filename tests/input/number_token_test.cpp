#include "input/number_token.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "float_midpoints.h"
#include "input/free_form_reader.h"
#include "temporary_input.h"

namespace {

// Tokens are scanned from a line, which always ends in an LF.
NumberToken scan(const std::string& token) {
  static std::string line;
  line.assign(token);
  line += '\n';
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

// ---- Eight digits at once ----------------------------------------------------

// Every count of digits from 0 to 8, each followed by every byte value that
// could stop them, and by digits again after it that must count for nothing.
TEST(NumberToken, LeadingDigitsReadWhatTheLoopReads) {
  std::mt19937 random(7);
  for (unsigned count = 0; count <= 8; ++count) {
    for (int stop = 0; stop < 256; ++stop) {
      char bytes[8];
      for (char& c : bytes) c = static_cast<char>('0' + random() % 10);
      if (count < 8) bytes[count] = static_cast<char>(stop);
      unsigned expectedCount = 0;
      uint64_t expected = 0;
      while (expectedCount < 8 && bytes[expectedCount] >= '0' && bytes[expectedCount] <= '9')
        expected = expected * 10 + static_cast<uint64_t>(bytes[expectedCount++] - '0');
      uint64_t value = 0;
      SCOPED_TRACE(std::string(bytes, 8));
      EXPECT_EQ(numberToken::leadingDigits(bytes, value), expectedCount);
      EXPECT_EQ(value, expected);
    }
  }
  // Nines and zeros at every place, the extremes of every step.
  for (const char* text :
       {"99999999", "00000000", "90000000", "00000009", "1234567.", "0000001x"}) {
    uint64_t value = 0;
    numberToken::leadingDigits(text, value);
    EXPECT_EQ(value, std::strtoull(std::string(text, 8).c_str(), nullptr, 10)) << text;
  }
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
      if (exponent < 0)
        g.token += '-';
      else if (random(2))
        g.token += '+';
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
  const std::from_chars_result result =
      std::from_chars(text.data(), text.data() + text.size(), value);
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
    if (gotFloatFault != floatFault ||
        (floatFault == TokenFault::None && bitsOf(gotFloat) != bitsOf(expectedFloat))) {
      ++differences;
      ADD_FAILURE() << g.token << " as float: got " << gotFloat << ", from_chars " << expectedFloat;
    }

    double expectedDouble = 0.0, gotDouble = 0.0;
    const TokenFault doubleFault = referenceValue(g.reference, expectedDouble);
    const TokenFault gotDoubleFault = toDouble(token, gotDouble);
    if (gotDoubleFault != doubleFault ||
        (doubleFault == TokenFault::None && bitsOf(gotDouble) != bitsOf(expectedDouble))) {
      ++differences;
      ADD_FAILURE() << g.token << " as double: got " << gotDouble << ", from_chars "
                    << expectedDouble;
    }
  }
}

// ---- Decimals at and around the midpoints between floats -----------------------

// Nine tokens are made from each float's midpoint; the sanitizers make each
// token far slower.
#ifdef UVRED_SANITIZED
constexpr int midpointFloats = 100000;
constexpr int statementFloats = 40000;
#else
constexpr int midpointFloats = 400000;
constexpr int statementFloats = 150000;
#endif

// The decimal in one of the forms the reader accepts, chosen at random: a
// period anywhere or nowhere, leading zeros, an exponent with a letter (D, E
// or Q, either case) or with a sign alone, or no exponent at all.
std::string tokenOf(bool negative, const Decimal& d, std::mt19937_64& engine) {
  auto random = [&engine](unsigned n) { return static_cast<unsigned>(engine() % n); };
  std::string token = negative ? "-" : random(4) == 0 ? "+" : "";
  std::string written = d.digits;
  const unsigned form = random(8);
  if (form == 0 && d.exponent >= -40 && d.exponent <= 40) {  // fixed point
    if (d.exponent >= 0) {
      written.append(static_cast<std::size_t>(d.exponent), '0');
      if (random(2) != 0) written += '.';
    } else {
      const std::size_t after = static_cast<std::size_t>(-d.exponent);
      if (after >= written.size()) written.insert(0, after - written.size() + random(2), '0');
      written.insert(written.size() - after, 1, '.');
    }
    token += written;
    if (random(4) == 0) token += "DEQdeq"[random(6)];  // a letter alone: exponent 0
    return token;
  }
  if (random(8) == 0) written.insert(0, 1 + random(3), '0');
  const std::size_t zeros = written.size() - d.digits.size();
  std::size_t point = std::string::npos;  // characters before the period
  switch (form % 4) {
    case 0: break;
    case 1: point = zeros + 1; break;       // scientific
    case 2: point = written.size(); break;  // a trailing period
    default: point = random(static_cast<unsigned>(written.size()) + 1); break;
  }
  int exponent = d.exponent;
  if (point != std::string::npos) {
    exponent += static_cast<int>(written.size() - point);
    written.insert(point, 1, '.');
  }
  token += written;
  const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
  if (random(4) == 0) {
    token += (exponent < 0 ? "-" : "+") + magnitude;  // 5-1
  } else if (exponent != 0 || random(2) == 0) {
    token += "DEQdeq"[random(6)];
    if (exponent < 0)
      token += '-';
    else if (random(2) != 0)
      token += '+';
    token += magnitude;
  }
  return token;
}

struct MidpointToken {
  std::string token;
  std::string reference;  // the same decimal for strtof
  double midpoint;
};

// The bits of a non-negative float below the largest, whose midpoint to its
// upper neighbour is taken: any finite float, a subnormal, or a boundary.
uint32_t floatBitsFor(std::mt19937_64& engine) {
  constexpr uint32_t boundaries[] = {
      0x00000000,  // midpoint 2^-150: rounds to zero or the smallest subnormal
      0x007fffff,  // largest subnormal to the smallest normal
      0x00800000,  // smallest normal
      0x4b7fffff,  // 2^24 - 1: the last float spaced by 1
      0x4b800000,  // 2^24: floats spaced by 2
      0x7f7fffff,  // largest finite: its midpoint to 2^128 is where overflow starts
  };
  switch (engine() % 8) {
    case 0: return static_cast<uint32_t>(engine() % 0x00800000);
    case 1: return boundaries[engine() % std::size(boundaries)];
    default: return static_cast<uint32_t>(engine() % 0x7f800000);
  }
}

// Tokens at, just above and just below the midpoint above the float with
// these bits, or its negative.
void addMidpointTokens(uint32_t bits, bool negative, std::mt19937_64& engine,
                       std::vector<MidpointToken>& tokens) {
  const double midpoint = midpointAbove(bits);
  for (const Decimal& d : decimalsAround(midpoint, 9))  // 9 digits, as particle files have
    tokens.push_back(
        {tokenOf(negative, d, engine), plainText(negative, d), negative ? -midpoint : midpoint});
}

// strtof's float, or a conversion fault where it overflows.
TokenFault strtofValue(const std::string& reference, float& value) {
  value = std::strtof(reference.c_str(), nullptr);
  return std::isinf(value) ? TokenFault::Conversion : TokenFault::None;
}

TEST(NumberToken, AgreesWithStrtofAtAndAroundFloatMidpoints) {
  std::mt19937_64 engine(20250101);
  std::vector<MidpointToken> tokens;
  tokens.reserve(16);
  int64_t compared = 0, undecided = 0;
  int differences = 0;
  for (int i = 0; i < midpointFloats && differences < 10; ++i) {
    tokens.clear();
    addMidpointTokens(floatBitsFor(engine), engine() % 2 == 0, engine, tokens);
    for (const MidpointToken& t : tokens) {
      const NumberToken token = scan(t.token);
      float expected = 0.0f, got = 0.0f;
      const TokenFault expectedFault = strtofValue(t.reference, expected);
      const TokenFault gotFault = toFloat(token, got);
      ++compared;
      float product;
      if (token.significantDigits <= 19 && std::fabs(expected) >= FLT_MIN &&
          !nearestFloatOf(token.mantissa, token.exponent, token.negative, product))
        ++undecided;
      if (gotFault != expectedFault ||
          (expectedFault == TokenFault::None && bitsOf(got) != bitsOf(expected))) {
        ++differences;
        ADD_FAILURE() << t.token << ": got " << std::hexfloat << got << ", strtof " << expected;
      }
    }
  }
  // The tokens reach the case they are made for, a normal float whose
  // rounding the product cannot tell, for the exact path to answer.
  EXPECT_GT(undecided, compared / 50) << compared << " tokens";
}

// The same tokens through whole statements of eight reals, the way a
// particle record's numbers are read: separated by blanks, tabs or commas,
// some behind a repeat count of 1, on lines ending in LF or CR LF.
TEST(NumberToken, StatementsOfRealsAgreeWithStrtofAtFloatMidpoints) {
  constexpr std::size_t perLine = 8;
  constexpr std::size_t linesPerFile = 20000;
  std::mt19937_64 engine(20250102);
  std::vector<MidpointToken> tokens;
  std::vector<std::string> written;
  std::vector<float> expected;
  int64_t compared = 0;
  int differences = 0;
  for (int made = 0; made < statementFloats && differences < 10;) {
    written.clear();
    expected.clear();
    std::string text;
    while (expected.size() < perLine * linesPerFile && made < statementFloats) {
      tokens.clear();
      addMidpointTokens(floatBitsFor(engine), engine() % 2 == 0, engine, tokens);
      ++made;
      for (const MidpointToken& t : tokens) {
        float value;
        if (strtofValue(t.reference, value) != TokenFault::None) continue;  // it would end the run
        const unsigned shape = static_cast<unsigned>(engine() % 16);
        written.push_back((shape == 0 ? "1*" : "") + t.token);
        expected.push_back(value);
        text += written.back();
        if (expected.size() % perLine == 0)
          text += shape < 4 ? "\r\n" : "\n";
        else
          text += shape < 8 ? " " : shape < 11 ? "\t" : shape < 14 ? "," : " , ";
      }
    }
    const std::size_t lines = expected.size() / perLine;
    TemporaryInput input(text);
    float reals[perLine];
    Destination destinations[perLine];
    for (std::size_t k = 0; k < perLine; ++k) destinations[k] = realDestination(reals[k]);
    for (std::size_t line = 0; line < lines && differences < 10; ++line) {
      try {
        readStatement(input.reader, destinations);
      } catch (...) {
        std::string tokensOfLine;
        for (std::size_t k = 0; k < perLine; ++k) tokensOfLine += ' ' + written[line * perLine + k];
        ADD_FAILURE() << "line " << line + 1 << " raised an error:" << tokensOfLine;
        return;
      }
      for (std::size_t k = 0; k < perLine; ++k) {
        const std::size_t at = line * perLine + k;
        ++compared;
        if (bitsOf(reals[k]) != bitsOf(expected[at])) {
          ++differences;
          ADD_FAILURE() << written[at] << ": got " << std::hexfloat << reals[k] << ", strtof "
                        << expected[at];
        }
      }
    }
  }
  EXPECT_GT(compared, int64_t{statementFloats} * 8) << "tokens read";
}

}  // namespace
