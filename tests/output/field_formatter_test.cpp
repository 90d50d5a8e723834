/*
 * Checks fixed-width number formatting and the assembly of formatted fields into lines. Tables of
 * chosen values come first, each with the exact string expected; then a sweep over float bit
 * patterns compares the exponent and fixed-point formatters with references built on printf; last,
 * lists of format items are rendered together with their values. Comparisons cover the whole
 * string, so a missing blank or a sign in the wrong place fails as surely as a wrong digit. The
 * tests share only constant tables and may run in any order.
 */
#include "output/field_formatter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "printf_reference.h"

namespace {

const float infinity = std::numeric_limits<float>::infinity();
const float quietNaN = std::numeric_limits<float>::quiet_NaN();

// Copying the bytes keeps the pattern exactly and avoids the undefined behaviour of reading an
// integer through a float pointer. It reaches values no literal can spell, such as NaNs with a
// chosen payload.
float fromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// ---- Integer fields ----------------------------------------------------------

struct IntegerCase {
  int32_t value;
  int width;
  const char* expected;
};

// Numbers stand at the right of the field, and the minus sign takes a place of its own. A number
// that does not fit is replaced by asterisks over the full width, never cut short: -7 in width 1
// gives one asterisk. At width 0 that leaves an empty string.
const IntegerCase integerCases[] = {
    {0, 5, "    0"},
    {-1, 5, "   -1"},
    {3, 5, "    3"},
    {-9999, 5, "-9999"},   // four digits and the sign fill width 5
    {-10000, 5, "*****"},  // five digits and the sign do not
    {99999, 5, "99999"},   // largest value of five digits
    {100000, 5, "*****"},
    {100000, 6, "100000"},
    {999999, 6, "999999"},
    {1000000, 6, "******"},
    {1000000, 7, "1000000"},
    {100, 7, "    100"},
    {-999999, 7, "-999999"},
    {-1000000, 7, "*******"},
    {INT32_MIN, 7, "*******"},
    {INT32_MIN, 11, "-2147483648"},  // magnitude 2147483648, no overflow
    {INT32_MIN, 12, " -2147483648"},
    {INT32_MAX, 10, "2147483647"},
    {INT32_MAX, 9, "*********"},
    {7, 1, "7"},
    {-7, 1, "*"},
    {7, 0, ""},
};

TEST(FormatInteger, RendersEveryCase) {
  for (const IntegerCase& c : integerCases) {
    // A failed EXPECT does not end the loop, so the message names the value and width to tell the
    // cases apart.
    EXPECT_EQ(formatInteger(c.value, c.width), c.expected)
        << "value " << c.value << ", width " << c.width;
  }
}

// ---- Exponent-form fields --------------------------------------------------

struct RealCase {
  // The exponent and fixed-point tables share this type; digits counts the places after the point
  // in both.
  float value;
  int width;
  int digits;
  const char* expected;
  const char* about;
};

// A finite value needs digits + 6 characters, one more if negative: 12.5 with 4 digits takes 10,
// which leaves two blanks in width 12. Hexadecimal literals fix the float exactly, so it is known
// on which side of a tie it lies; 0x1.08p+0 is 1.03125, halfway between 1.0312 and 1.0313.
// Infinities and NaN follow another layout: one blank, the word, then blanks to the end. They
// therefore need 9, 10 and 4 places, whatever the digit count.
const RealCase exponentCases[] = {
    {12.5f, 12, 4, "  1.2500E+01", "positive: two leading blanks"},
    {-12.5f, 12, 4, " -1.2500E+01", "negative: one leading blank"},
    {1.0f, 12, 4, "  1.0000E+00", "exponent zero has a plus sign"},
    {0x1.99999ap-4f, 12, 4, "  1.0000E-01", "nearest 0.1, just above it"},
    {0x1.555556p-2f, 12, 4, "  3.3333E-01", "nearest 1/3"},
    {0x1.3fff98p+3f, 12, 4, "  1.0000E+01", "nearest 10 - 5e-5, just above: carry to 10"},
    {0x1.3fff82p+3f, 12, 4, "  9.9999E+00", "nearest 10 - 6e-5: no carry"},
    {0x1.08p+0f, 12, 4, "  1.0312E+00", "1 + 1/32, exact tie: even digit 2"},
    {0x1.18p+0f, 12, 4, "  1.0938E+00", "1 + 3/32, exact tie: even digit 8"},
    {0x1.869f8p+16f, 12, 4, "  1.0000E+05", "99999.5, exact tie rounding up to 10: carry"},
    {0x1.fffffep+127f, 12, 4, "  3.4028E+38", "largest finite float"},
    {-0x1.fffffep+127f, 12, 4, " -3.4028E+38", "most negative finite float"},
    {0x1p-149f, 12, 4, "  1.4013E-45", "smallest subnormal"},
    {-0x1p-149f, 12, 4, " -1.4013E-45", "smallest subnormal, negative"},
    {0x1.fffffcp-127f, 12, 4, "  1.1755E-38", "largest subnormal"},
    {0x1p-126f, 12, 4, "  1.1755E-38", "smallest normal"},
    {0x1.2a05f2p+33f, 12, 4, "  1.0000E+10", "1e10, exponent of two digits"},
    {0x1.b7cdfep-34f, 12, 4, "  1.0000E-10", "nearest 1e-10"},
    {0.5f, 12, 4, "  5.0000E-01", "one half"},
    {0.0f, 12, 4, "  0.0000E+00", "+0"},
    {-0.0f, 12, 4, "  0.0000E+00", "-0 shows no sign"},
    {infinity, 12, 4, " Infinity   ", "+Inf, left-aligned"},
    {-infinity, 12, 4, " -Infinity  ", "-Inf, left-aligned"},
    {quietNaN, 12, 4, " NaN        ", "NaN"},
    {-quietNaN, 12, 4, " NaN        ", "NaN with its sign bit set"},
    {fromBits(0x7f800001u), 12, 4, " NaN        ", "signalling NaN"},
    {fromBits(0xffffffffu), 12, 4, " NaN        ", "negative NaN, full payload"},
    // Other widths and digit counts: the same rules, told generally.
    {12.5f, 10, 4, "1.2500E+01", "fills the field exactly"},
    {12.5f, 9, 4, "*********", "one character too long"},
    {-12.5f, 11, 4, "-1.2500E+01", "negative fills the field exactly"},
    {-12.5f, 10, 4, "**********", "the sign does not fit"},
    {12.5f, 10, 2, "  1.25E+01", "two digits"},
    {0x1.4p+0f, 10, 0, "    1.E+00", "1.25 with no digits: the point stays"},
    {25.0f, 8, 0, "  2.E+01", "2.5e1 with no digits: tie to even 2"},
    {35.0f, 8, 0, "  4.E+01", "3.5e1 with no digits: tie to even 4"},
    {0x1p-149f, 56, 50, "1.40129846432481707092372958328991613128026194187652E-45",
     "exact digits of the smallest subnormal"},
    {infinity, 9, 4, " Infinity", "+Inf fills the field exactly"},
    {infinity, 8, 4, "********", "+Inf too wide"},
    {-infinity, 10, 4, " -Infinity", "-Inf fills the field exactly"},
    {-infinity, 9, 4, "*********", "-Inf too wide"},
    {quietNaN, 4, 4, " NaN", "NaN fills the field exactly"},
    {quietNaN, 3, 4, "***", "NaN too wide"},
};

TEST(FormatExponent, RendersEveryCase) {
  for (const RealCase& c : exponentCases) {
    EXPECT_EQ(formatExponent(c.value, c.width, c.digits), c.expected) << c.about;
  }
}

// ---- Fixed-point fields ----------------------------------------------------

const RealCase fixedCases[] = {
    {0.5f, 6, 3, " 0.500", "one half"},
    {-0.5f, 6, 3, "-0.500", "minus one half: the sign takes the first place"},
    {0.0625f, 6, 3, " 0.062", "1/16, exact tie: even decimal 2"},
    {0.1875f, 6, 3, " 0.188", "3/16, exact tie: even decimal 8"},
    {0.0f, 6, 3, " 0.000", "+0"},
    {-0.0f, 6, 3, " 0.000", "-0 shows no sign"},
    {-0x1.a36e2ep-12f, 6, 3, " 0.000", "nearest -0.0004 rounds to zero: no sign"},
    {-0x1p-149f, 6, 3, " 0.000", "smallest negative subnormal"},
    {-0x1.0624dep-11f, 6, 3, "-0.001", "nearest -0.0005, just beyond it"},
    {0x1.0624dep-11f, 6, 3, " 0.001", "nearest 0.0005, just above it"},
    {0x1.3ffcbap+3f, 6, 3, "10.000", "nearest 9.9996 rounds up to 10"},
    {-0x1.3ffcbap+3f, 6, 3, "******", "nearest -9.9996 rounds to -10"},
    {-0x1.3ffb16p+3f, 6, 3, "-9.999", "nearest -9.9994"},
    {100.0f, 6, 3, "******", "100 is too wide"},
    {-10.0f, 6, 3, "******", "-10 is too wide"},
    {0x1.8fff7cp+6f, 6, 3, "99.999", "nearest 99.9995, just below it"},
    {0x1.8fff7ep+6f, 6, 3, "******", "next float, just above 99.9995: 100.000"},
    {0x1.6353f8p+1f, 6, 3, " 2.776", "a t-value"},
    {0x1.96978ep+3f, 6, 3, "12.706", "the t-value of one degree of freedom"},
    {0x1.fffffep+127f, 6, 3, "******", "largest finite float"},
    {infinity, 6, 3, "******", "+Inf"},
    {-infinity, 6, 3, "******", "-Inf"},
    {quietNaN, 6, 3, "******", "NaN"},
    // Other widths and decimal counts.
    {0.5f, 5, 3, "0.500", "fills the field exactly"},
    {-0.5f, 5, 3, "*****", "the sign does not fit"},
    {-0x1.a36e2ep-12f, 5, 3, "0.000", "rounds to zero: needs no room for a sign"},
    {2.5f, 3, 0, " 2.", "no decimals: tie to even 2, the point stays"},
    {3.5f, 3, 0, " 4.", "no decimals: tie to even 4"},
    {12.0f, 2, 0, "**", "no room for the point"},
    {0x1.fffffep+127f, 44, 3, " 340282346638528859811704183484516925440.000",
     "exact digits of the largest finite float"},
};

// The sign depends on the rounded digits, not on the value: -0.0004 becomes 0.000 without a minus,
// while the float just beyond -0.0005 becomes -0.001. Width is also judged after rounding, so
// -9.9996 turns into -10.000, seven characters, and overflows a field of six. Infinities and NaN
// have no text here and fill the field with asterisks.
TEST(FormatFixed, RendersEveryCase) {
  for (const RealCase& c : fixedCases) {
    EXPECT_EQ(formatFixed(c.value, c.width, c.digits), c.expected) << c.about;
  }
}

// ---- Comparison with printf ----------------------------------------------------
// The same independent reference as tools/check_formatters, which runs it over
// all 2^32 bit patterns; here a stride through them plus random patterns.

void expectLikePrintf(uint32_t bits, int& mismatches) {
  // Both formatters are tried on one pattern, and the caller's counter is carried through all the
  // loops of the sweep.
  const float x = fromBits(bits);
  // The references take only the value, so the widths and digit counts are fixed here to the
  // layouts they produce.
  const std::string exponent = formatExponent(x, 12, 4);
  const std::string fixed = formatFixed(x, 6, 3);
  const std::string exponentReference = printfExponent(x);
  const std::string fixedReference = printfFixed(x);
  if (exponent != exponentReference || fixed != fixedReference) {
    // The count goes up for every differing pattern, once even if both fields differ, but only the
    // first ten are printed. A broken rule could otherwise flood the log with a message for each
    // of many patterns.
    if (++mismatches <= 10) {
      ADD_FAILURE() << std::hex << "bits 0x" << bits << ": \"" << exponent << "\" \"" << fixed
                    << "\", printf \"" << exponentReference << "\" \"" << fixedReference << "\"";
    }
  }
}

TEST(FieldFormatter, AgreesWithPrintfOverEveryExponent) {
  int mismatches = 0;
  // An odd stride visits every exponent and both signs, with varied significands.
  constexpr uint64_t stride = 4099;
  // The counter has 64 bits because a 32-bit one could never exceed UINT32_MAX and would wrap
  // round forever. One exponent spans 2^23 patterns, so this stride lands in each at least 2046
  // times, about a million patterns in all.
  for (uint64_t bits = 0; bits <= UINT32_MAX; bits += stride) {
    expectLikePrintf(static_cast<uint32_t>(bits), mismatches);
  }
  // The same values on every run, so that a failure can be repeated.
  std::mt19937 random(20240611);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
  // The generator yields 32 random bits, though its result type may be wider, so the cast loses
  // nothing.
  for (int i = 0; i < 700000; ++i) expectLikePrintf(static_cast<uint32_t>(random()), mismatches);
  // Denser where the fixed-point field shows digits, asterisks on both sides.
  std::uniform_real_distribution<float> nearTValues(-120.0f, 120.0f);
  // Random bit patterns spread evenly over exponents and seldom fall where the fixed field has
  // digits to show. This range reaches past both limits of that field, near -10 and near 100. The
  // generator carries on from the loop above, so changing that loop's count changes these values
  // too.
  for (int i = 0; i < 300000; ++i) {
    const float x = nearTValues(random);
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    expectLikePrintf(bits, mismatches);
  }
  // Gives the full total, including the mismatches beyond the ten that were printed.
  EXPECT_EQ(mismatches, 0);
}

// ---- Line assembly -----------------------------------------------------------

const FormatItem twoFieldLines[] = {literal("Realization: "), integerField(5),      lineBreak(),
                                    literal("RED = "),        exponentField(12, 4), lineBreak()};

// Neighbouring literals join with nothing between them, and the two blanks at the end must
// survive.
const FormatItem literalsOnly[] = {literal("Realization"), literal(", "), literal("RED  ")};

const FormatItem breaksOnly[] = {lineBreak(), lineBreak()};

// Five items but three data fields: literals use up no value, so a caller supplies exactly three.
const FormatItem everyKind[] = {integerField(5), literal(","), exponentField(12, 4), literal(","),
                                fixedField(6, 3)};

using Lines = std::vector<std::string>;

TEST(RenderLines, AFinalLineBreakLeavesAnEmptyLine) {
  // Six items with two breaks give three lines. Integers and floats stand in one value list, each
  // matching the kind of the field it fills.
  EXPECT_EQ(renderLines(twoFieldLines, {3, 12.5f}),
            (Lines{"Realization:     3", "RED =   1.2500E+01", ""}));
}

TEST(RenderLines, ALastFieldKeepsItsTrailingBlanks) {
  // Infinity fills its 12 places with three blanks at the end, which would be lost if lines were
  // trimmed.
  EXPECT_EQ(renderLines(twoFieldLines, {-1, infinity}),
            (Lines{"Realization:    -1", "RED =  Infinity   ", ""}));
}

TEST(RenderLines, LiteralsOnlyGiveOneLine) {
  EXPECT_EQ(renderLines(literalsOnly, {}), (Lines{"Realization, RED  "}));
}

TEST(RenderLines, KLineBreaksGiveKPlusOneLines) {
  EXPECT_EQ(renderLines(breaksOnly, {}), (Lines{"", "", ""}));
}

TEST(RenderLines, ValuesGoToTheDataFieldsInOrder) {
  // The first two values are padded to widths 5 and 12, while 12.706 fills its six places, so no
  // blank follows the last comma.
  EXPECT_EQ(renderLines(everyKind, {-12, 0x1p-149f, 0x1.96978ep+3f}),
            (Lines{"  -12,  1.4013E-45,12.706"}));
}

}  // namespace
