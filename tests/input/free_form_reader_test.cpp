// The free-form reader: statements of mixed destinations, statements one
// after another on one source, and where each failure is found.
#include "input/free_form_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "statement_checks.h"
#include "temporary_input.h"

namespace {

// ---- Mixed statements ---------------------------------------------------------------

TEST(Statement, RepeatedNumberServesDestinationsOfEachKind) {
  TemporaryInput input("3*7");
  float real = 0.0f;
  int32_t integer = 0;
  char text[2] = {'o', 'o'};
  // The count of 3 outlasts the two destinations. The real and the integer each take one 7,
  // converted to their own kind, and the third is dropped.
  readStatement(input.reader, {realDestination(real), integerDestination(integer)});
  EXPECT_EQ(real, 7.0f);
  EXPECT_EQ(integer, 7);

  // The real takes the first 7. The text then refuses the second, and the fault is placed at the 7
  // in column 3, not at the count in column 1.
  TemporaryInput intoText("2*7");
  EXPECT_EQ(failureOf([&] {
              readStatement(intoText.reader, {realDestination(real), textDestination(text, 2)});
            }),
            failure(syntaxError, 1, 3, R"("7" is a repeated text that is not quoted)"));
}

TEST(Statement, RightParenthesisEndsANumberAndBeginsAText) {
  // The parenthesis stops the number 1.5 but is not consumed with it, so it becomes the first
  // character of the next value. Inside p:0) it is an ordinary character of the text. Texts are
  // filled up with blanks to their length, with no terminating null.
  TemporaryInput input("1.5) p:0)");
  float real = 0.0f;
  char shortText[5], name[10];
  readStatement(input.reader,
                {realDestination(real), textDestination(shortText, 5), textDestination(name, 10)});
  EXPECT_EQ(real, 1.5f);
  EXPECT_EQ(std::string(shortText, 5), ")    ");
  EXPECT_EQ(std::string(name, 10), "p:0)      ");

  // The same parenthesis left before a real destination is a fault at its own column, 4.
  TemporaryInput twoReals("1.5)2");
  EXPECT_EQ(failureOf([&] {
              readStatement(twoReals.reader, {realDestination(real), realDestination(real)});
            }),
            failure(syntaxError, 1, 4, R"-(")" is not a number)-"));
}

TEST(Statement, ParticleRecordAfterItsLead) {
  TemporaryInput input(
      "((0.10 0.20 0.30 0.0 0.0 1.5 1e-5 300.0 1e-9 1e-9 1.0 0.0 0.00 41.5) p:0)\n"
      "((,0.11 , 2*,\t-4-1 1.5 1e-5 300.0 1e-9 1e-9 1.0 0.0 0.31 0.5\n"
      "38.8) 'p 1')\n");
  float numbers[13] = {};
  float dose = 0.0f;
  char shortText[5], name[30];
  // Thirteen numbers, the dose and two texts make 16 destinations. Both records are read through
  // this one array into the same variables, which is why a null value in the second record shows
  // the first record's number.
  Destination record[16];
  for (int i = 0; i < 13; ++i) record[i] = realDestination(numbers[i]);
  record[13] = realDestination(dose);
  record[14] = textDestination(shortText, 5);
  record[15] = textDestination(name, 30);
  const float first[13] = {0.10f, 0.20f, 0.30f, 0, 0, 1.5f, 1e-5f, 300, 1e-9f, 1e-9f, 1, 0, 0};

  // The lead is taken as the particle file reader takes it.
  ASSERT_TRUE(nextLine(input.source));
  // Position 2 lies just past "((". With continueInLine set, the statement starts there instead of
  // taking a new line.
  input.source.position = 2;
  input.source.continueInLine = true;
  readStatement(input.reader, record);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(numbers[i], first[i]) << "number " << i + 1;
  EXPECT_EQ(dose, 41.5f);
  EXPECT_EQ(std::string(shortText, 5), ")    ");
  EXPECT_EQ(std::string(name, 30), padded("p:0)", 30));
  // The statement clears the flag, so it has to be set again before each record that starts after
  // a lead.
  EXPECT_FALSE(input.source.continueInLine);

  // After the lead "((" a comma is a separator: nothing before it on the
  // line is a value of this statement, but it is not first on a line the
  // statement took either. Null values keep the previous record's numbers.
  ASSERT_TRUE(nextLine(input.source));
  input.source.position = 2;
  input.source.continueInLine = true;
  readStatement(input.reader, record);
  // The first comma gives no null value, so 0.11 lands in number 1. "2*," leaves numbers 2 and 3
  // at 0.20 and 0.30, and -4-1 is -4 with exponent -1, that is -0.4. The line runs out after 0.5,
  // number 13, and the dose 38.8 comes from the next line.
  const float second[13] = {0.11f, 0.20f, 0.30f, -0.4f, 1.5f,  1e-5f, 300,
                            1e-9f, 1e-9f, 1,     0,     0.31f, 0.5f};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(numbers[i], second[i]) << "number " << i + 1;
  EXPECT_EQ(dose, 38.8f);
  EXPECT_EQ(std::string(shortText, 5), ")    ");
  EXPECT_EQ(std::string(name, 30), padded("p 1", 30));
}

TEST(Statement, ContinuesAfterALeadThatUsedTheWholeLine) {
  // Nothing follows the lead on its line, so the statement goes on to the second line by itself.
  // There the leading comma does count as a null value, unlike a comma directly after the lead.
  TemporaryInput input("((\n,2.0\n");
  const float p = 10.0f, q = 20.0f;  // what the two held before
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
  // One source serves all the statements, so what one statement leaves unread decides where the
  // next begins.
  TemporaryInput input(bytes);
  std::vector<int32_t> values;
  for (int i = 0; i < count; ++i) {
    // Set afresh for each statement, so that a null value shows as unchangedInteger and not as the
    // number read before.
    int32_t value = unchangedInteger;
    readStatement(input.reader, {integerDestination(value)});
    values.push_back(value);
  }
  return values;
}

// A statement ends once its destinations are served, and the next one starts on a new line. The 2
// is therefore skipped and the second statement gives 3.
TEST(Statements, SecondValueOnALineIsLostToTheNextStatement) {
  EXPECT_EQ(integerStatements("1 2\n3\n", 2), (std::vector<int32_t>{1, 3}));
}

// The quotation mark in the remark is never closed. If the rest of the line were scanned, the
// quoted text would run on and swallow the second line.
TEST(Statements, RemarkAfterTheValueIsNeverRead) {
  EXPECT_EQ(integerStatements("5 particle capacity, 'quoted\n6 ) x\n", 2),
            (std::vector<int32_t>{5, 6}));
}

// Lines of blanks, of a tab or of a lone CR LF all count as blank, and the last line is read
// although it has no line end.
TEST(Statements, BlankLinesArePassedOver) {
  EXPECT_EQ(integerStatements("\n  \n\t\n7\n\r\n\n8", 2), (std::vector<int32_t>{7, 8}));
}

// Two repeats of 3*1 are left over and do not reach the second statement, which reads 2. The slash
// ends the third with its value unchanged, and neither the 9 nor the 4 is read.
TEST(Statements, RepeatAndSlashEndWithTheirStatement) {
  EXPECT_EQ(integerStatements("3*1\n2\n/ 9\n4\n", 3),
            (std::vector<int32_t>{1, 2, unchangedInteger}));
  // Here the repeat serves two destinations and still has three to spare, yet c comes from the
  // next line.
  TemporaryInput input("5*1\n2\n");
  int32_t a = 0, b = 0, c = 0;
  readStatement(input.reader, {integerDestination(a), integerDestination(b)});
  readStatement(input.reader, {integerDestination(c)});
  EXPECT_EQ(c, 2);
}

TEST(Statements, CrLfAndLfGiveTheSameSettings) {
  const char* lines[] = {"particles.dpm", "  2500",          "", "7", "1", "18.5 coefficient A",
                         "2.0",           "'red report.txt'"};
  std::string lf, crlf;
  for (const char* line : lines) {
    lf += std::string(line) + "\n";
    // A CR that stayed on its line would become part of the unquoted particles.dpm, and the empty
    // line has to be passed over in this form too.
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

// Without destinations a statement takes one line whatever it holds: the header with its open
// quotation mark, then the empty line, which a statement with destinations would pass over. The 9
// is the third line, hence the 3 in the fault that follows.
TEST(Statements, EmptyStatementTakesExactlyOneLine) {
  TemporaryInput input("header, 'open\n\n9\n");
  readStatement(input.reader, nullptr, 0);
  readStatement(input.reader, nullptr, 0);
  int32_t value = 0;
  readStatement(input.reader, {integerDestination(value)});
  EXPECT_EQ(value, 9);
  EXPECT_EQ(failureOf([&] { readStatement(input.reader, nullptr, 0); }),
            endOfInput(3, "the file ended where a line was to be read"));
}

// The 2 after the Ctrl-Z line is never reached, and the line itself is not counted: the fault
// reports one line read.
TEST(Statements, CtrlZLineEndsTheInput) {
  TemporaryInput input("1\n\x1a\n2\n");
  int32_t value = 0;
  readStatement(input.reader, {integerDestination(value)});
  EXPECT_EQ(value, 1);
  EXPECT_EQ(failureOf([&] { readStatement(input.reader, {integerDestination(value)}); }),
            endOfInput(1, "the file ended before the value was read"));
}

TEST(Statements, ConsoleFaultsNameTheConsoleAndItsInput) {
  const std::pair<std::string, std::string> rows[] = {
      {"", endOfInput(0, "the input ended before the value was read")},
      {"\n \n", endOfInput(2, "the input ended before the value was read")},
      {"\n  'run.txt\n",
       endOfInput(2, "the input ended inside the quoted text opened at line 2, column 3")},
      {" 3*ab\n", failure(syntaxError, 1, 4, R"("ab" is a repeated text that is not quoted)")},
  };
  for (const auto& [bytes, expected] : rows) {
    PipedInput input(bytes);
    char answer[40];
    try {
      readStatement(input.reader, {textDestination(answer, 40)});
      // Reached only when no fault is thrown; each row here must fail.
      ADD_FAILURE() << '"' << bytes << "\" gave " << std::string(answer, 40);
    } catch (const FatalError& error) {
      EXPECT_EQ(error.path, "the console");
      EXPECT_EQ(std::string(kindText(error.kind)) + ", " + placedReason(error), expected)
          << '"' << bytes << '"';
    }
  }
}

TEST(Statements, ConsoleAnswerFromAPipe) {
  PipedInput input("\n  \nrun.txt more\n\nleft for the Enter wait\n");
  char answer[40];
  readStatement(input.reader, {textDestination(answer, 40)});
  EXPECT_EQ(std::string(answer, 40), padded("run.txt", 40));
  // The statement takes bytes up to the end of its answer's line, dropping " more", and no
  // further. Reading ahead would take the lines meant for whoever reads the console next.
  EXPECT_EQ(input.rest(), "\nleft for the Enter wait\n");
}

// ---- Failures and where they are found -------------------------------------------------

struct FailureRow {
  std::string input;
  const char* kinds;  // R real, I integer, T text of 5, one letter per destination
  // Empty when all destinations are served.
  std::string expected;
};

const FailureRow failureRows[] = {
    {"", "R", endOfInput(0, "the file ended before the value was read")},
    {"1.0\n\n  \n", "RR", endOfInput(3, "the file ended before all 2 values were read")},
    {"'abc\ndef\n", "T",
     endOfInput(2, "the file ended inside the quoted text opened at line 1, column 1")},
    {"'abc", "T",
     endOfInput(1, "the file ended inside the quoted text opened at line 1, column 1")},
    {"1\n\n 2 \"x\n\n", "RRT",
     endOfInput(4, "the file ended inside the quoted text opened at line 3, column 4")},
    {"1\n2\n1.2.3", "RRR", failure(syntaxError, 3, 1, R"("1.2.3" is not a number)")},
    {"1\n\n1E39", "RRR", failure(conversionError, 3, 1, R"("1E39" is out of range for a single)")},
    {"1.5)2", "RR", failure(syntaxError, 1, 4, R"-(")" is not a number)-")},
    {"1.5 2\n)", "RRR", failure(syntaxError, 2, 1, R"-(")" is not a number)-")},
    {"2*3*4", "RR", failure(syntaxError, 1, 1, R"("2*3*4" has two repeat counts)")},
    {"ab 1.5x", "TR", failure(syntaxError, 1, 4, R"("1.5x" is not a number)")},
    {"1 'ab'", "IT", ""},
    {"'ab' 1", "TI", ""},
    {"1 'ab'", "II",
     failure(conversionError, 1, 3, R"("'ab'" is a quoted text where a number is expected)")},
    {"1 2.5", "II", ""},
    {"2*'ab'", "TI",
     failure(conversionError, 1, 3, R"("'ab'" is a quoted text where a number is expected)")},
    {"2*'ab\ncd'", "TR",
     failure(conversionError, 1, 3, R"("'abcd'" is a quoted text where a number is expected)")},
    {"2*'it''s'", "TR",
     failure(conversionError, 1, 3, R"("'it''s'" is a quoted text where a number is expected)")},
    {"1 2*T", "RRT", failure(syntaxError, 1, 5, R"("T" is a repeated text that is not quoted)")},
    {"1 3*3e9", "RRI",
     failure(conversionError, 1, 5, R"("3e9" is out of range for a 32-bit integer)")},
    // Numbers that run out before the destinations do: a name or the
    // parenthesis that ends the numbers stands where a number is expected.
    {"1 2 3 injection_usta:0)", "RRRR",
     failure(syntaxError, 1, 7, R"("injection_usta:0" is not a number)")},
    {"1 2 3) injection_usta:0)", "RRRR", failure(syntaxError, 1, 6, R"-(")" is not a number)-")},
    // A long token shows its first 40 characters; control bytes, high bytes,
    // the backslash and the quotation mark are escaped.
    {"1 " + std::string(45, '7') + "x", "RR",
     failure(syntaxError, 1, 3, '"' + std::string(40, '7') + "\"... is not a number")},
    {"x\x1a\xc3\xa9\r\x7f\x01\"\\", "R",
     failure(syntaxError, 1, 1, R"("x\x1a\xc3\xa9\r\x7f\x01\"\\" is not a number)")},
    {"1 'a\tb'", "RI",
     failure(conversionError, 1, 3, R"("'a\tb'" is a quoted text where a number is expected)")},
};

TEST(Statement, FailsWhereTheFaultIsFound) {
  for (const FailureRow& row : failureRows) {
    TemporaryInput input(row.input);
    // The i-th letter uses slot i of its kind's storage, so a row may have at most eight letters.
    // The storage has its full size from the start because the destinations refer to its elements,
    // which must not move.
    std::vector<float> reals(8);
    std::vector<int32_t> integers(8);
    char texts[8][5];
    std::vector<Destination> destinations;
    for (std::size_t i = 0; row.kinds[i] != '\0'; ++i) {
      if (row.kinds[i] == 'R') destinations.push_back(realDestination(reals[i]));
      if (row.kinds[i] == 'I') destinations.push_back(integerDestination(integers[i]));
      if (row.kinds[i] == 'T') destinations.push_back(textDestination(texts[i], 5));
    }
    // For rows that expect no failure this checks only that the statement completes; the values
    // read are not compared.
    EXPECT_EQ(
        failureOf([&] { readStatement(input.reader, destinations.data(), destinations.size()); }),
        row.expected)
        << '"' << row.input << "\" into " << row.kinds;
  }
}

}  // namespace
