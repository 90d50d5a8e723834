#include "input/free_form_reader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "temporary_input.h"

namespace {

constexpr FailureKind endOfFile = FailureKind::EndOfFileDuringRead;
constexpr FailureKind syntaxError = FailureKind::ValueSyntaxError;
constexpr FailureKind conversionError = FailureKind::ValueConversionError;

uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Runs statement() and returns the kind of FatalError it raised, with its
// reason, or "" when it raised none.
template <typename Statement>
std::string failureOf(Statement statement) {
  try {
    statement();
  } catch (const FatalError& error) {
    return std::string(kindText(error.kind)) + ", " + error.reason;
  }
  return "";
}

std::string failure(FailureKind kind, int line) {
  return std::string(kindText(kind)) + ", line " + std::to_string(line);
}

// ---- One real destination --------------------------------------------------

// What a real destination holds before the statement: a null value or a slash
// leaves it so.
constexpr float unchangedReal = 0x1.5p3f;

struct RealRow {
  std::string input;
  float expected;
  bool fails;
  FailureKind kind;
};

RealRow gives(std::string input, float expected) { return {std::move(input), expected, false, {}}; }
RealRow fails(std::string input, FailureKind kind) { return {std::move(input), 0.0f, true, kind}; }

const RealRow realRows[] = {
    gives("1.5", 1.5f),
    gives("+1.5", 1.5f),
    gives(".5", 0.5f),
    gives("5.", 5.0f),
    gives("1.5E2", 150.0f),
    gives("1.5e+02", 150.0f),
    gives("1.5D0", 1.5f),
    gives("1.5q2", 150.0f),
    gives("5-1", 0.5f),
    gives("2+2", 200.0f),
    gives("1.5E", 1.5f),
    gives("7", 7.0f),
    gives("1.5)", 1.5f),
    gives("T", -1.0f),
    gives("true", -1.0f),
    gives("F", 0.0f),
    gives(".F.", 0.0f),
    gives(".t", -1.0f),
    gives("Fx9*", 0.0f),
    gives("1E-50", 0.0f),
    gives("-1E-50", -0.0f),
    fails("1E39", conversionError),
    fails("1E5-2", conversionError),
    fails("1.2.3", syntaxError),
    fails("E5", syntaxError),
    fails(".E5", syntaxError),
    fails("1.5E+", syntaxError),
    fails("-", syntaxError),
    fails("abc", syntaxError),
    fails("1.5x", syntaxError),
    // Beyond the examples.
    gives("0.1", 0x1.99999ap-4f),                   // nearest float to 0.1
    gives("3.4028235e38", 0x1.fffffep127f),         // largest finite float
    fails("3.40282357e38", conversionError),        // rounds to 2^128
    gives("1.4e-45", 0x1p-149f),                    // smallest subnormal
    gives("-0", -0.0f),
    gives("   \t 1.5  remark, ignored", 1.5f),
    gives("1.5\r\n", 1.5f),
    fails("1.5\r\r\n", syntaxError),  // the CR that stays is part of the token
    fails("'1.5'", conversionError),
    fails("\"1.5\"", conversionError),
    fails(")", syntaxError),
    fails("inf", syntaxError),
    fails("nan", syntaxError),
    fails("x", syntaxError),
    gives("(1.5, 2.5)", 1.5f),
    gives("( 1.5 2.5 )", 1.5f),
    gives("(1.5,2.5)x", 1.5f),
    fails("(1.5)", syntaxError),
    fails("(1.5, 2.5", syntaxError),
    fails("(1.5, x)", syntaxError),
    fails("(1.5, 2E39)", conversionError),
    fails("(1.5,\n2.5)", syntaxError),
    fails("(T, F)", syntaxError),
    gives(",", unchangedReal),
    gives("/", unchangedReal),
    gives(" ,1.5", unchangedReal),
    gives("\n\n  ,1.5", unchangedReal),  // a comma first on the statement's line
    gives("3*1.5", 1.5f),
    gives("3*", unchangedReal),
    gives("3* 1.5", unchangedReal),
    gives("+1*2", 2.0f),
    fails("2.5*1", conversionError),  // a count that is not an integer
    fails("1E0*1", conversionError),
    fails("9999999999*1", conversionError),
    fails("*5", syntaxError),
    fails("x*5", syntaxError),
    fails("2*3*4", syntaxError),
    fails("2*/", syntaxError),
    fails("2*'a'", conversionError),
    fails("", endOfFile),
    fails("\n \t\n", endOfFile),
};

TEST(RealDestination, ReadsEveryRow) {
  for (const RealRow& row : realRows) {
    TemporaryInput input(row.input);
    float value = unchangedReal;
    try {
      readStatement(input.reader, {realDestination(value)});
      EXPECT_FALSE(row.fails) << '"' << row.input << "\" gave " << value;
      if (!row.fails) {
        EXPECT_EQ(bitsOf(value), bitsOf(row.expected)) << '"' << row.input << "\" gave " << value;
      }
    } catch (const FatalError& error) {
      EXPECT_TRUE(row.fails) << '"' << row.input << "\" raised " << kindText(error.kind);
      if (row.fails) {
        EXPECT_EQ(error.kind, row.kind) << '"' << row.input << '"';
      }
      EXPECT_EQ(error.path, input.path());
    }
  }
}

// ---- One integer destination -------------------------------------------------

constexpr int32_t unchangedInteger = 1234;

struct IntegerRow {
  std::string input;
  int32_t expected;
  bool fails;
  FailureKind kind;
};

IntegerRow givesInteger(std::string input, int32_t expected) { return {std::move(input), expected, false, {}}; }
IntegerRow failsInteger(std::string input, FailureKind kind) { return {std::move(input), 0, true, kind}; }

const IntegerRow integerRows[] = {
    givesInteger("42", 42),
    givesInteger("+7", 7),
    givesInteger("2147483647", INT32_MAX),
    failsInteger("2147483648", conversionError),
    givesInteger("2.9", 2),
    givesInteger("-2.9", -2),
    givesInteger("1E3", 1000),
    givesInteger("0.5", 0),
    failsInteger("1+5", conversionError),
    givesInteger("T", -1),
    // Beyond the examples.
    givesInteger("F", 0),
    givesInteger("-2147483648", INT32_MIN),
    failsInteger("-2147483649", conversionError),
    givesInteger("0000000000042", 42),
    failsInteger("12345678901", conversionError),
    failsInteger("99999999999999999999999", conversionError),
    givesInteger("2147483647.9", INT32_MAX),  // truncation toward zero stays in range
    givesInteger("-2147483648.9", INT32_MIN),
    failsInteger("2147483648.0", conversionError),
    failsInteger("-2147483649.0", conversionError),
    failsInteger("1E10", conversionError),
    failsInteger("1D400", conversionError),  // beyond the largest double
    givesInteger("1E-400", 0),
    givesInteger("-0", 0),
    givesInteger("(3, 4)", 3),
    givesInteger("(3.9 4.5)", 3),
    failsInteger("(3, 1E10)", conversionError),
    givesInteger("3*8", 8),
    givesInteger(",", unchangedInteger),
    failsInteger("'7'", conversionError),
    failsInteger("abc", syntaxError),
    failsInteger("4x", syntaxError),
};

TEST(IntegerDestination, ReadsEveryRow) {
  for (const IntegerRow& row : integerRows) {
    TemporaryInput input(row.input);
    int32_t value = unchangedInteger;
    try {
      readStatement(input.reader, {integerDestination(value)});
      EXPECT_FALSE(row.fails) << '"' << row.input << "\" gave " << value;
      if (!row.fails) {
        EXPECT_EQ(value, row.expected) << '"' << row.input << '"';
      }
    } catch (const FatalError& error) {
      EXPECT_TRUE(row.fails) << '"' << row.input << "\" raised " << kindText(error.kind);
      if (row.fails) {
        EXPECT_EQ(error.kind, row.kind) << '"' << row.input << '"';
      }
    }
  }
}

// ---- Three real destinations ------------------------------------------------------

constexpr float p = 10.0f, q = 20.0f, s = 30.0f;  // what the three held before

struct ThreeRealRow {
  std::string input;
  float expected[3];
};

const ThreeRealRow threeRealRows[] = {
    {"1.0,,3.0", {1, q, 3}},
    {",2.0,3.0", {p, 2, 3}},
    {"1.0 , , 3.0", {1, q, 3}},
    {"1.0 / 9.0", {1, q, s}},
    {"3*2.5", {2.5f, 2.5f, 2.5f}},
    {"2* 7.0", {p, q, 7}},
    {"1.0 2.0 3.0 4.0", {1, 2, 3}},
    {"1.0\n\n2.0 3.0", {1, 2, 3}},
    // Beyond the examples.
    {"1,2,3", {1, 2, 3}},
    {"1\t2 ,3", {1, 2, 3}},
    {"1.0,\n,3.0", {1, q, 3}},      // a comma at a line's end and one at the next line's start
    {"1.0\n,3.0", {1, q, 3}},       // a comma first on a line taken for a later value
    {"1.0\n  \n , 3.0", {1, q, 3}},
    {",,,", {p, q, s}},
    {"1.0,,,", {1, q, s}},
    {"2*,3.0", {p, q, 3}},          // r*, gives r null values and consumes the comma
    {"2*,,3.0", {p, q, s}},
    {"2*\n5", {p, q, 5}},
    {"1.0 2*9", {1, 9, 9}},
    {"5*1", {1, 1, 1}},
    {"0*4 5 6", {4, 5, 6}},         // a count below 1 serves one destination
    {"-3*4 5 6", {4, 5, 6}},
    {"2*1.0/", {1, 1, s}},
    {"1 2*", {1, q, s}},
    {"(1,2) (3,4),5", {1, 3, 5}},
    {"T F .t", {-1, 0, -1}},
    {"/", {p, q, s}},
    {"1 /\n2 3", {1, q, s}},
};

TEST(ThreeRealDestinations, ReadEveryRow) {
  for (const ThreeRealRow& row : threeRealRows) {
    TemporaryInput input(row.input);
    float values[3] = {p, q, s};
    readStatement(input.reader,
                  {realDestination(values[0]), realDestination(values[1]), realDestination(values[2])});
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(values[i], row.expected[i]) << '"' << row.input << "\" destination " << i + 1;
  }
}

// ---- Text destinations ------------------------------------------------------------

struct TextRow {
  std::string input;
  int32_t length;
  std::string expected;
};

std::string padded(const std::string& text, std::size_t length) {
  return text + std::string(length - text.size(), ' ');
}

const TextRow textRows[] = {
    {"abc", 40, padded("abc", 40)},
    {"'my file.txt'", 40, padded("my file.txt", 40)},
    {"'it''s'", 40, padded("it's", 40)},
    {"\"x'y\"", 40, padded("x'y", 40)},
    {"a,b", 40, padded("a", 40)},
    {"data/run1.txt", 40, padded("data", 40)},
    {std::string(50, 'z'), 40, std::string(40, 'z')},
    {"'ab\ncd'", 40, padded("abcd", 40)},
    // Beyond the examples.
    {"''", 5, "     "},
    {"'ab'cd", 5, "ab   "},
    {"\"a\"\"b\"", 5, "a\"b  "},
    {"'a\"b'", 5, "a\"b  "},
    {"'ab'\n'cd'", 5, "ab   "},      // a mark at the line's end closes the value
    {"'ab''\n'", 5, "ab'  "},
    {"'ab\n'", 5, "ab   "},
    {"'ab\n\n\ncd'", 5, "abcd "},
    {"abc\r\r\n", 5, "abc\r "},       // CR CR LF: one CR stays, in the text
    {"abc\r\n", 5, "abc  "},
    {"abc\tdef", 5, "abc  "},
    {std::string("ab\0cd", 5), 5, "ab   "},
    {"p:0)", 30, padded("p:0)", 30)},
    {")", 5, ")    "},
    {"(1.5)x'y'", 12, "(1.5)x'y'   "},
    {"T", 3, "T  "},
    {"12", 3, "12 "},
    {"-3*x", 5, "-3*x "},             // no repeat count for texts with a sign
    {"\x80\xff", 3, "\x80\xff "},
    {"abcdef", 3, "abc"},
    {"3*'ab'", 3, "ab "},
    {"2*", 3, "old"},
    {",", 3, "old"},
    {"/", 3, "old"},
    {"  \n  abc", 3, "abc"},
};

TEST(TextDestination, ReadsEveryRow) {
  for (const TextRow& row : textRows) {
    TemporaryInput input(row.input);
    std::string text = padded("old", static_cast<std::size_t>(row.length));
    readStatement(input.reader, {textDestination(&text[0], row.length)});
    EXPECT_EQ(text, row.expected) << '"' << row.input << '"';
  }
}

TEST(TextDestination, HoldsUpTo2049Characters) {
  struct LengthRow {
    std::string input;
    bool fails;
  };
  const std::string a2049(2049, 'a');
  const LengthRow rows[] = {
      {a2049, false},
      {a2049 + "a", true},
      {"'" + a2049 + "'", false},
      {"'" + a2049 + "a'", true},
      {"'" + std::string(1000, 'a') + "\n" + std::string(1049, 'a') + "'", false},
      {"'" + std::string(1000, 'a') + "\n" + std::string(1050, 'a') + "'", true},
      {"'" + std::string(2048, 'a') + "'''", false},  // the doubled mark counts once
      {"'" + std::string(2049, 'a') + "'''", true},
  };
  for (const LengthRow& row : rows) {
    TemporaryInput input(row.input);
    char text[40];
    const std::string result = failureOf([&] { readStatement(input.reader, {textDestination(text, 40)}); });
    EXPECT_EQ(result, row.fails ? failure(syntaxError, row.input.find('\n') == std::string::npos ? 1 : 2) : "")
        << "value of " << row.input.size() << " characters";
    if (!row.fails) {
      EXPECT_EQ(std::string(text, 40), std::string(40, 'a'));
    }
  }
}

TEST(TextDestination, RepeatedTextMustBeQuoted) {
  TemporaryInput quoted("3*'ab'");
  char texts[3][2];
  readStatement(quoted.reader,
                {textDestination(texts[0], 2), textDestination(texts[1], 2), textDestination(texts[2], 2)});
  for (const auto& text : texts) EXPECT_EQ(std::string(text, 2), "ab");

  TemporaryInput unquoted("3*ab");
  EXPECT_EQ(failureOf([&] {
              readStatement(unquoted.reader, {textDestination(texts[0], 2), textDestination(texts[1], 2),
                                              textDestination(texts[2], 2)});
            }),
            failure(syntaxError, 1));
}

// ---- Mixed statements ---------------------------------------------------------------

TEST(Statement, RepeatedNumberServesDestinationsOfEachKind) {
  TemporaryInput input("3*7");
  float real = 0.0f;
  int32_t integer = 0;
  char text[2] = {'o', 'o'};
  readStatement(input.reader, {realDestination(real), integerDestination(integer)});
  EXPECT_EQ(real, 7.0f);
  EXPECT_EQ(integer, 7);

  TemporaryInput intoText("2*7");
  EXPECT_EQ(failureOf([&] { readStatement(intoText.reader, {realDestination(real), textDestination(text, 2)}); }),
            failure(syntaxError, 1));
}

TEST(Statement, RightParenthesisEndsANumberAndBeginsAText) {
  TemporaryInput input("1.5) p:0)");
  float real = 0.0f;
  char shortText[5], name[10];
  readStatement(input.reader, {realDestination(real), textDestination(shortText, 5), textDestination(name, 10)});
  EXPECT_EQ(real, 1.5f);
  EXPECT_EQ(std::string(shortText, 5), ")    ");
  EXPECT_EQ(std::string(name, 10), "p:0)      ");

  TemporaryInput twoReals("1.5)2");
  EXPECT_EQ(failureOf([&] { readStatement(twoReals.reader, {realDestination(real), realDestination(real)}); }),
            failure(syntaxError, 1));
}

TEST(Statement, ParticleRecordAfterItsLead) {
  TemporaryInput input(
      "((0.10 0.20 0.30 0.0 0.0 1.5 1e-5 300.0 1e-9 1e-9 1.0 0.0 0.00 41.5) p:0)\n"
      "((,0.11 , 2*,\t-4-1 1.5 1e-5 300.0 1e-9 1e-9 1.0 0.0 0.31 0.5\n"
      "38.8) 'p 1')\n");
  float numbers[13] = {};
  float dose = 0.0f;
  char shortText[5], name[30];
  Destination record[16];
  for (int i = 0; i < 13; ++i) record[i] = realDestination(numbers[i]);
  record[13] = realDestination(dose);
  record[14] = textDestination(shortText, 5);
  record[15] = textDestination(name, 30);
  const float first[13] = {0.10f, 0.20f, 0.30f, 0, 0, 1.5f, 1e-5f, 300, 1e-9f, 1e-9f, 1, 0, 0};

  // The lead is taken as the particle file reader takes it.
  ASSERT_TRUE(nextLine(input.source));
  input.source.position = 2;
  input.source.continueInLine = true;
  readStatement(input.reader, record);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(numbers[i], first[i]) << "number " << i + 1;
  EXPECT_EQ(dose, 41.5f);
  EXPECT_EQ(std::string(shortText, 5), ")    ");
  EXPECT_EQ(std::string(name, 30), padded("p:0)", 30));
  EXPECT_FALSE(input.source.continueInLine);

  // After the lead "((" a comma is a separator: nothing before it on the
  // line is a value of this statement, but it is not first on a line the
  // statement took either. Null values keep the previous record's numbers.
  ASSERT_TRUE(nextLine(input.source));
  input.source.position = 2;
  input.source.continueInLine = true;
  readStatement(input.reader, record);
  const float second[13] = {0.11f, 0.20f, 0.30f, -0.4f, 1.5f, 1e-5f, 300, 1e-9f, 1e-9f, 1, 0, 0.31f, 0.5f};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(numbers[i], second[i]) << "number " << i + 1;
  EXPECT_EQ(dose, 38.8f);
  EXPECT_EQ(std::string(shortText, 5), ")    ");
  EXPECT_EQ(std::string(name, 30), padded("p 1", 30));
}

TEST(Statement, ContinuesAfterALeadThatUsedTheWholeLine) {
  TemporaryInput input("((\n,2.0\n");
  float values[2] = {p, q};
  ASSERT_TRUE(nextLine(input.source));
  input.source.position = 2;
  input.source.continueInLine = true;
  readStatement(input.reader, {realDestination(values[0]), realDestination(values[1])});
  EXPECT_EQ(values[0], p);  // the comma is first on a line the statement took
  EXPECT_EQ(values[1], 2.0f);
}

// ---- Statements one after another ------------------------------------------------------

// Reads one integer statement per entry of the result, from input.
std::vector<int32_t> integerStatements(const std::string& bytes, int count) {
  TemporaryInput input(bytes);
  std::vector<int32_t> values;
  for (int i = 0; i < count; ++i) {
    int32_t value = unchangedInteger;
    readStatement(input.reader, {integerDestination(value)});
    values.push_back(value);
  }
  return values;
}

TEST(Statements, SecondValueOnALineIsLostToTheNextStatement) {
  EXPECT_EQ(integerStatements("1 2\n3\n", 2), (std::vector<int32_t>{1, 3}));
}

TEST(Statements, RemarkAfterTheValueIsNeverRead) {
  EXPECT_EQ(integerStatements("5 particle capacity, 'quoted\n6 ) x\n", 2), (std::vector<int32_t>{5, 6}));
}

TEST(Statements, BlankLinesArePassedOver) {
  EXPECT_EQ(integerStatements("\n  \n\t\n7\n\r\n\n8", 2), (std::vector<int32_t>{7, 8}));
}

TEST(Statements, RepeatAndSlashEndWithTheirStatement) {
  EXPECT_EQ(integerStatements("3*1\n2\n/ 9\n4\n", 3), (std::vector<int32_t>{1, 2, unchangedInteger}));
  TemporaryInput input("5*1\n2\n");
  int32_t a = 0, b = 0, c = 0;
  readStatement(input.reader, {integerDestination(a), integerDestination(b)});
  readStatement(input.reader, {integerDestination(c)});
  EXPECT_EQ(c, 2);
}

TEST(Statements, CrLfAndLfGiveTheSameSettings) {
  const char* lines[] = {"particles.dpm", "  2500", "", "7", "1", "18.5 coefficient A", "2.0", "'red report.txt'"};
  std::string lf, crlf;
  for (const char* line : lines) {
    lf += std::string(line) + "\n";
    crlf += std::string(line) + "\r\n";
  }
  for (const std::string& bytes : {lf, crlf}) {
    TemporaryInput input(bytes);
    char particleName[20], reportName[20];
    int32_t particles = 0, realizations = 0, model = 0;
    float a = 0.0f, b = 0.0f;
    readStatement(input.reader, {textDestination(particleName, 20)});
    readStatement(input.reader, {integerDestination(particles)});
    readStatement(input.reader, {integerDestination(realizations)});
    readStatement(input.reader, {integerDestination(model)});
    readStatement(input.reader, {realDestination(a)});
    readStatement(input.reader, {realDestination(b)});
    readStatement(input.reader, {textDestination(reportName, 20)});
    EXPECT_EQ(std::string(particleName, 20), padded("particles.dpm", 20));
    EXPECT_EQ(particles, 2500);
    EXPECT_EQ(realizations, 7);
    EXPECT_EQ(model, 1);
    EXPECT_EQ(a, 18.5f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(std::string(reportName, 20), padded("red report.txt", 20));
  }
}

TEST(Statements, EmptyStatementTakesExactlyOneLine) {
  TemporaryInput input("header, 'open\n\n9\n");
  readStatement(input.reader, nullptr, 0);
  readStatement(input.reader, nullptr, 0);
  int32_t value = 0;
  readStatement(input.reader, {integerDestination(value)});
  EXPECT_EQ(value, 9);
  EXPECT_EQ(failureOf([&] { readStatement(input.reader, nullptr, 0); }), failure(endOfFile, 3));
}

TEST(Statements, CtrlZLineEndsTheInput) {
  TemporaryInput input("1\n\x1a\n2\n");
  int32_t value = 0;
  readStatement(input.reader, {integerDestination(value)});
  EXPECT_EQ(value, 1);
  EXPECT_EQ(failureOf([&] { readStatement(input.reader, {integerDestination(value)}); }), failure(endOfFile, 1));
}

TEST(Statements, ConsoleAnswerFromAPipe) {
  PipedInput input("\n  \nrun.txt more\n\nleft for the Enter wait\n");
  char answer[40];
  readStatement(input.reader, {textDestination(answer, 40)});
  EXPECT_EQ(std::string(answer, 40), padded("run.txt", 40));
  EXPECT_EQ(input.rest(), "\nleft for the Enter wait\n");
}

// ---- Failures and where they are found -------------------------------------------------

struct FailureRow {
  std::string input;
  const char* kinds;  // R real, I integer, T text of 5, one letter per destination
  std::string expected;
};

const FailureRow failureRows[] = {
    {"", "R", failure(endOfFile, 0)},
    {"1.0\n\n  \n", "RR", failure(endOfFile, 3)},
    {"'abc\ndef\n", "T", failure(endOfFile, 2)},
    {"'abc", "T", failure(endOfFile, 1)},
    {"1\n2\n1.2.3", "RRR", failure(syntaxError, 3)},
    {"1\n\n1E39", "RRR", failure(conversionError, 3)},
    {"1.5)2", "RR", failure(syntaxError, 1)},
    {"1.5 2\n)", "RRR", failure(syntaxError, 2)},
    {"2*3*4", "RR", failure(syntaxError, 1)},
    {"ab 1.5x", "TR", failure(syntaxError, 1)},
    {"1 'ab'", "IT", ""},
    {"'ab' 1", "TI", ""},
    {"1 'ab'", "II", failure(conversionError, 1)},
    {"1 2.5", "II", ""},
    {"2*'ab'", "TI", failure(conversionError, 1)},
};

TEST(Statement, FailsWhereTheFaultIsFound) {
  for (const FailureRow& row : failureRows) {
    TemporaryInput input(row.input);
    std::vector<float> reals(8);
    std::vector<int32_t> integers(8);
    char texts[8][5];
    std::vector<Destination> destinations;
    for (std::size_t i = 0; row.kinds[i] != '\0'; ++i) {
      if (row.kinds[i] == 'R') destinations.push_back(realDestination(reals[i]));
      if (row.kinds[i] == 'I') destinations.push_back(integerDestination(integers[i]));
      if (row.kinds[i] == 'T') destinations.push_back(textDestination(texts[i], 5));
    }
    EXPECT_EQ(failureOf([&] { readStatement(input.reader, destinations.data(), destinations.size()); }),
              row.expected)
        << '"' << row.input << "\" into " << row.kinds;
  }
}

}  // namespace
