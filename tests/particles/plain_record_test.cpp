// The plain-record check against the record statement it stands in for: a
// line it accepts must give exactly what the statement gives, and every form
// the statement reads differently, or beyond the line, must be refused.
#include "particles/plain_record.h"

#include <gtest/gtest.h>

#include <string>

#include "particles/column_record.h"
#include "particles/particle_file_reader.h"
#include "statement_checks.h"
#include "temporary_input.h"

namespace {

// A solver's record line without its lead.
const std::string numbers13 =
    "-4.287562e-01 -2.895603e-02 9.044985e-02 1.232336e+00 3.989954e-02 6.679440e-03 "
    "9.603135e-07 2.982314e+02 4.628660e-16 4.628660e-16 1.000000e+00 3.649367e-02 "
    "3.649367e-02";

struct Statement {
  float numbers[13];
  float dose;
  char shortText[5];
  char name[particleNameLength];
};

// The line read as the particle file reader's statement reads a record line.
Statement byStatement(const std::string& line) {
  // CR LF line ends: the line source drops one CR, so the line it hands out
  // is `line` itself, a CR at its end included.
  TemporaryInput input(line + "\r\nnext line\r\n");
  Statement read{};
  Destination record[16];
  for (int i = 0; i < 13; ++i) record[i] = realDestination(read.numbers[i]);
  record[13] = realDestination(read.dose);
  record[14] = textDestination(read.shortText, 5);
  record[15] = textDestination(read.name, particleNameLength);
  EXPECT_TRUE(readFixedField(input.source));
  readStatement(input.reader, record);
  EXPECT_EQ(input.source.lineNumber, 1) << "the statement went on to the next line";
  return read;
}

// The line as a line source hands it out, followed by its LF; the record's
// texts point into it.
struct LineWithEnd {
  explicit LineWithEnd(const std::string& line) : bytes(line + "\n"), length(line.size()) {}
  std::string bytes;
  std::size_t length;
};

bool plain(const LineWithEnd& line, PlainRecord& record) {
  return readPlainRecord(line.bytes.data(), line.length, record);
}

TEST(PlainRecord, GivesWhatTheStatementGives) {
  const std::string lines[] = {
      "((" + numbers13 + " 1.762549e+03) injection-0:1)",
      // tabs, E and a lead that is not parentheses
      "ab4.58677450E-01\t1.72266770E-02\t-2.87794384E-02\t9.0952E-01\t3.1041E-03\t-4.5502E-03\t"
      "1.0046E-06\t2.9816E+02\t5.2983E-16\t5.2983E-16\t1.0000E+00\t1.0173E+00\t1.0173E+00\t"
      "1.7775E+02) injection-1:6)",
      // blanks right after the lead, a dose apart from its text, a remark
      "((   " + numbers13 + "   17.5   x   name   and a remark",
      // the reader's number forms: D and Q, a sign for an exponent, no digit
      // after the letter, a token past the fast conversion, a subnormal
      "((1.5D0 2.5q2 5-1 1.5E 7. .5 +3 0.000000e+00 -0.0 123456789012345678901234 1E-40 "
      "4.9E-324 2 3) n",
      // texts: a name of more than 30 characters, a CR from a CR CR LF line,
      // a quotation mark and an asterisk inside unquoted texts, digits alone
      "((" + numbers13 + " 1.0 x" + " injection-with-a-much-longer-name-than-thirty:12)",
      "((" + numbers13 + " 1.0 ) name\r",
      "((" + numbers13 + " 1.0 a'b c*d",
      "((" + numbers13 + " 1.0 12 34",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    PlainRecord record;
    const LineWithEnd inPlace(line);
    ASSERT_TRUE(plain(inPlace, record));
    const Statement expected = byStatement(line);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bitsOf(record.position[i]), bitsOf(expected.numbers[i]));
    EXPECT_EQ(bitsOf(record.dose), bitsOf(expected.dose));
    char name[particleNameLength];
    assignText(name, particleNameLength, record.name, record.nameLength);
    EXPECT_EQ(std::string(name, particleNameLength),
              std::string(expected.name, particleNameLength));
  }
}

TEST(PlainRecord, RefusesEveryOtherForm) {
  const std::string n = numbers13;
  const std::string refused[] = {
      "",
      "(",
      // the statement takes further lines: the line ends before the texts,
      // before the name, before the dose
      "((" + n + " 1.0",
      "((" + n + " 1.0)",
      "((" + n,
      // separators and values the plain form has none of
      "((" + n + ",1.0) name",
      "((-4.2e-01,-2.8e-02 9.0e-02 1.2 3.9e-02 6.6e-03 9.6e-07 2.9e+02 4.6e-16 4.6e-16 1.0 "
      "3.6e-02 3.6e-02 1.0) name",
      "((" + n + " 1.0 / name",
      "((" + n + " / 1.0 x name",
      "((" + n + " 1.0 'x' name",
      "((" + n + " 1.0 x \"name\"",
      "((" + n + " 1.0 x 2*'a'",
      "((" + n + " 2*1.0 x",
      "((3*0.5 " + n + " 1.0 x name",
      "((" + n + " T x name",
      "((" + n + " .t x name",
      "((" + n + " (1.0 2.0) x name",
      "((" + n + std::string(" 1.0 x\0name", 11),
      // values the statement refuses
      "((" + n + " 1E39) name",
      "((" + n + " 1.5x) name",
      "((" + n + ")1.0 x name",
      "((" + n + " 1.0 " + std::string(2050, 'x') + " name",
      "((" + n + " 1.0 x " + std::string(2050, 'y'),
  };
  for (const std::string& line : refused) {
    SCOPED_TRACE(line.substr(0, 120));
    PlainRecord record;
    EXPECT_FALSE(plain(LineWithEnd(line), record));
  }
}

// A line that ends after its numbers' ")" is a whole record without a name
// where the reading asks for it, its numbers those of the statement; a line
// that ends right after the dose, or after a short text that is no ")",
// stays the statement's either way, as do all of them by default.
TEST(PlainRecord, ALineEndingAfterItsNumbersIsWholeWhereAsked) {
  const std::string n = numbers13;
  for (const std::string& line :
       {"((" + n + " 1.0)", "((" + n + " 1.0))", "((" + n + " 1.0) ", "((" + n + " 1.0 ))\t"}) {
    SCOPED_TRACE(line);
    const LineWithEnd inPlace(line);
    PlainRecord record;
    EXPECT_FALSE(plain(inPlace, record));
    ASSERT_TRUE(
        readPlainRecord<NamelessRecords::Whole>(inPlace.bytes.data(), inPlace.length, record));
    const Statement expected = byStatement(line + " name");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bitsOf(record.position[i]), bitsOf(expected.numbers[i]));
    EXPECT_EQ(bitsOf(record.dose), bitsOf(expected.dose));
    EXPECT_EQ(record.nameLength, 0u);
    EXPECT_FALSE(record.joined);
  }
  for (const std::string& line : {"((" + n + " 1.0", "((" + n + " 1.0 x", "((" + n + " 1.0),",
                                  "((" + n + " 1.0) 'a'", "((" + n + " 1.0)x"}) {
    SCOPED_TRACE(line);
    const LineWithEnd inPlace(line);
    PlainRecord record;
    EXPECT_FALSE(
        readPlainRecord<NamelessRecords::Whole>(inPlace.bytes.data(), inPlace.length, record));
  }
}

// A further record on the line is found after the name, and in the texts
// where the line end before it was lost; a line that ends at its name holds
// none.
TEST(PlainRecord, FindsAFurtherRecordAfterTheNumbers) {
  const std::string n = numbers13;
  const std::string next = "((" + n + " 2.0) injection-0:9)";
  const std::pair<std::string, bool> lines[] = {
      {"((" + n + " 1.0) injection-0:8)", false},
      {"((" + n + " 1.0) injection-0:8) " + next, true},
      {"((" + n + " 1.0) injection-0:8)" + next, true},
      {"((" + n + " 1.0)" + next, true},
      {"((" + n + " 1.0) injection-0:8) and a remark", false},
  };
  for (const auto& [line, joined] : lines) {
    SCOPED_TRACE(line.substr(0, 200));
    PlainRecord record;
    ASSERT_TRUE(plain(LineWithEnd(line), record));
    EXPECT_EQ(record.joined, joined);
  }
}

// The solver's form read in fewer steps must give the very token the
// general scan gives, field for field, and leave every other form to it:
// with the line's end right after the token, where the digits are read one
// at a time, and far behind it, where they are read eight at a time.
TEST(PlainRecord, SolverNumbersScanAsEveryNumberDoes) {
  const char* const solverForm[] = {
      "-4.287562e-01 ",
      "1.762549e+03)",
      "9.0E-05\t",
      "4.58677450E-01\n",
      "1.0e+00,",
      "5.5e-123/",
      "9.999999999999999999e+38 ",
      "1.e+05 ",
      "7.5e+5*",
  };
  for (const bool nearTheEnd : {true, false}) {
    for (const char* given : solverForm) {
      const std::string line =
          std::string(given) + (nearTheEnd ? "" : " more text after it") + "\n";
      const char* const text = line.c_str();
      SCOPED_TRACE(line);
      NumberToken fast;
      ASSERT_TRUE(plainRecord::scanSolverNumber(text, text + line.size() - 1, fast));
      const NumberToken general = scanNumberToken(text);
      EXPECT_EQ(fast.end, general.end);
      EXPECT_EQ(fast.mantissa, general.mantissa);
      EXPECT_EQ(fast.exponent, general.exponent);
      EXPECT_EQ(fast.significantDigits, general.significantDigits);
      EXPECT_EQ(fast.negative, general.negative);
      EXPECT_EQ(fast.integerForm, general.integerForm);
      EXPECT_EQ(fast.signedExponent, general.signedExponent);
      EXPECT_EQ(fast.fault, general.fault);
    }
  }
  const char* const otherForms[] = {
      "0.0e+00 ", "+1.5e+00 ",  "12.5e+00 ",  "1.5e00 ",  "1.5d+00 ",
      "1.5e+ ",   "1.5e+1234 ", "1.5 ",       "1.5e+00x", "1.1234567890123456789e+00 ",
      ".5e+00 ",  "1e+00 ",     "--1.0e+00 ",
  };
  for (const char* text : otherForms) {
    NumberToken fast;
    EXPECT_FALSE(plainRecord::scanSolverNumber(text, text + std::strlen(text), fast)) << text;
  }
}

// The numbers that are only checked, the ten after the position and, where
// asked, the dose, refuse a line exactly where they would not convert: beyond
// the largest float, and beyond it only once rounded to nine digits.
TEST(PlainRecord, NumbersOnlyCheckedRefuseWhatWouldNotConvert) {
  const std::string refused[] = {
      "((1 2 3 1E39 5 6 7 8 9 10 11 12 13 1.0 x name",
      "((1 2 3 4 5 6 7 8 9 10 11 3.40282357e38 13 1.0 x name",
      "((1 2 3 4 5 6 7 8 9 10 11 12 1.5x 1.0 x name",
      "((1 2 3 4 5 6 7 8 9 10 11 12 13 3.40282357e38 x name",
      "((1 2 3 4 5 6 7 8 9 10 11 12 13 -1E39 x name",
  };
  for (const std::string& line : refused) {
    SCOPED_TRACE(line);
    PlainRecord record;
    EXPECT_FALSE(plain(LineWithEnd(line), record));
  }
  // The largest float, checked or converted.
  const std::string largest = "((1 2 3 4 5 6 7 8 9 10 11 3.40282346e38 13 -3.40282346e38 x name";
  PlainRecord record;
  ASSERT_TRUE(plain(LineWithEnd(largest), record));
  EXPECT_EQ(record.dose, -0x1.fffffep127f);
}

// A number of the solver's form that is only checked is taken without its
// digits' value wherever its exponent keeps it below the largest float:
// it must be taken exactly where its conversion succeeds, at the edges of
// that shortcut and beyond them.
TEST(PlainRecord, CheckedSolverNumbersAreTakenWhereTheyConvert) {
  const char* const numbers[] = {
      "9.999999999999999999e+37",
      "1.0e+37",
      "9.9e+38",
      "3.40282346e+38",
      "3.402823567e+38",
      "3.402823466e+38",
      "1.0e+39",
      "5.5e+999",
      "-9.9e+38",
      "1.0e-999",
      "4.9e-324",
      "1.401298e-45",
      "7.0e-46",
      "1.17549435e-38",
      "2.5e+00",
      "-1.0e+38",
  };
  for (const char* number : numbers) {
    SCOPED_TRACE(number);
    const std::string token = std::string(number) + " ";
    float value;
    const bool converts = toFloat(scanNumberToken(token.c_str()), value) == TokenFault::None;
    PlainRecord record;
    EXPECT_EQ(plain(LineWithEnd("((1 2 3 " + token + "5 6 7 8 9 10 11 12 13 1.0 x name"), record),
              converts);
  }
}

TEST(PlainRecord, TakesATextOfTheWorkAreasLength) {
  PlainRecord record;
  const LineWithEnd line("((" + numbers13 + " 1.0 x " + std::string(textWorkAreaLength, 'y'));
  ASSERT_TRUE(plain(line, record));
  EXPECT_EQ(record.nameLength, textWorkAreaLength);
}

// The tables that end a text hold exactly their bytes, for every byte
// value: an unquoted text ends at a blank, tab, comma, slash, LF or NUL; a
// record's name in the solver's layout at a blank, tab, ")" or LF, and not
// at a NUL, which it keeps.
TEST(PlainRecord, TextEndsAreExactlyTheirBytes) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const std::string unquoted(" \t,/\n\0", 6);
    EXPECT_EQ(plainRecord::endsText(c), unquoted.find(c) != std::string::npos) << byte;
    EXPECT_EQ(columnRecord::nameEnds.ends[byte], std::string(" \t)\n").find(c) != std::string::npos)
        << byte;
  }
}

}  // namespace
