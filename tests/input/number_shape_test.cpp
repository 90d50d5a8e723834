// The shapes of the solver's numbers: the vector comparison gives what the
// byte-by-byte one gives for every shape's rules; a number of a shape is a
// token that scanNumberToken reads to the same end and value and that
// converts; and the solver's %e forms have shapes, as far as they fit.
#include "input/number_shape.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "statement_checks.h"

namespace {

// 16 bytes and more of a number, padded with blanks.
std::string padded(const std::string& text) { return text + std::string(24, ' '); }

TEST(NumberShape, VectorRulesAreTheBytesRules) {
  std::mt19937 random(34);
  const std::string alphabet = "0123456789.eEdD+- \t)\n,x";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  int kept = 0;
  for (const numberShape::ByteRules& rules : numberShape::shapes)
    for (int trial = 0; trial < 2000; ++trial) {
      std::string bytes(numberShape::shapeBytes, ' ');
      // Mostly a shape's own bytes, a few changed, so that both verdicts come.
      for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = rules.span[i] == 9   ? static_cast<char>('0' + random() % 10)
                   : rules.span[i] == 0 ? static_cast<char>(rules.base[i])
                                        : alphabet[pick(random)];
      for (int changes = static_cast<int>(random() % 3); changes > 0; --changes)
        bytes[random() % bytes.size()] = alphabet[pick(random)];
      const bool expected = numberShape::keepsRulesScalar(bytes.data(), rules);
      kept += expected ? 1 : 0;
      ASSERT_EQ(numberShape::keepsRules(bytes.data(), rules), expected) << bytes;
    }
  EXPECT_GT(kept, 1000);
}

// Every form d.d{k}[letter][sign]d{x} with each end, as scanNumberToken reads
// it: where it has a shape, the same end, value and a conversion without a
// fault; the shapes are those of k + x <= 12 with e or E, a sign and one or
// two exponent digits, a plus exponent below 30.
TEST(NumberShape, AShapedNumberIsTheTokenScanNumberTokenReads) {
  std::mt19937 random(29);
  int shaped = 0;
  for (int fraction = 0; fraction <= 13; ++fraction)
    for (const char* exponentSign : {"+", "-", ""})
      for (int exponentDigits = 0; exponentDigits <= 3; ++exponentDigits)
        for (const char letter : {'e', 'E', 'd'})
          for (int trial = 0; trial < 40; ++trial) {
            std::string text(1, static_cast<char>('0' + random() % 10));
            text += '.';
            for (int i = 0; i < fraction; ++i) text += static_cast<char>('0' + random() % 10);
            text += letter;
            text += exponentSign;
            for (int i = 0; i < exponentDigits; ++i)
              text += static_cast<char>('0' + (i == 0 && trial % 2 ? 3 : random() % 10));
            for (const char* minus : {"", "-"}) {
              const std::string number = minus + text;
              SCOPED_TRACE(number);
              const std::string bytes = padded(number);
              const char* const q = bytes.data() + (*minus == '-' ? 1 : 0);
              numberShape::Shape shape;
              const bool has = numberShape::hasShape(q, shape);
              const bool expected =
                  fraction + exponentDigits <= 12 && letter != 'd' && *exponentSign != '\0' &&
                  exponentDigits >= 1 && exponentDigits <= 2 &&
                  (*exponentSign == '-' || exponentDigits == 1 || text[text.size() - 2] <= '2');
              // A shape may be that of the number's first bytes alone (a
              // third exponent digit, a plus exponent of 30 and more read
              // as one digit): the byte after it is then no blank, which
              // its caller refuses.
              const bool whole = has && q[shape.length()] == ' ';
              ASSERT_EQ(whole, expected);
              if (!whole) continue;
              ++shaped;
              const NumberToken token = scanNumberToken(bytes.data());
              ASSERT_EQ(token.fault, TokenFault::None);
              EXPECT_EQ(token.end, q + shape.length());
              EXPECT_EQ(checkToFloat(token), TokenFault::None);
              float byShape = 0.0f;
              float byScan = 0.0f;
              ASSERT_EQ(toFloat(numberShape::shapedToken(bytes.data(), q, shape), byShape),
                        TokenFault::None);
              ASSERT_EQ(toFloat(token, byScan), TokenFault::None);
              EXPECT_EQ(bitsOf(byShape), bitsOf(byScan));
            }
          }
  EXPECT_GT(shaped, 5000);
}

}  // namespace
