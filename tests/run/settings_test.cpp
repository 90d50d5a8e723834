#include "run/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "fatal_expectation.h"
#include "input/free_form_reader.h"
#include "temporary_input.h"

namespace {

// Reads the settings from a file holding `text`; diagnostics name it by the
// path of the input below.
RunSettings readSettingsFrom(const std::string& text, int32_t nameLength = fileNameLength) {
  TemporaryInput input(text);
  input.source.path = "/d/run.txt";
  RunSettings settings;
  readRunSettings(input.reader, nameLength, settings);
  return settings;
}

std::string padded(const std::string& name) { return name + std::string(40 - name.size(), ' '); }

TEST(RunSettings, ReadsTheSevenValuesOneToALine) {
  const RunSettings s = readSettingsFrom(
      "output.dpm          particle file written by the solver\n"
      "5000                particle capacity (slots per realization)\n"
      "\n"
      "   \n"
      "20                  realization capacity\n"
      "1                   model: 1 quadratic, 2 linear\n"
      "18.5                coefficient A\n"
      "2.0                 coefficient B\n"
      "red_report.txt      report file\n"
      "anything after the seventh value is never read: 1.5x ''' \n");
  EXPECT_EQ(s.particleFileName, padded("output.dpm"));
  EXPECT_EQ(s.particleCapacity, 5000);
  EXPECT_EQ(s.realizationCapacity, 20);
  EXPECT_EQ(s.modelCode, ModelCode::Quadratic);
  EXPECT_EQ(s.coefficientA, 18.5f);
  EXPECT_EQ(s.coefficientB, 2.0f);
  EXPECT_EQ(s.reportFileName, padded("red_report.txt"));
}

TEST(RunSettings, TakesValuesAsTheReaderGivesThem) {
  const RunSettings s =
      readSettingsFrom("my run.dpm\n2.5e3\n-4\n3\n,\n0\n'" + std::string(45, 'r') + "'\n");
  EXPECT_EQ(s.particleFileName, padded("my"));  // unquoted: ends at the blank
  EXPECT_EQ(s.particleCapacity, 2500);          // real form, integer part
  EXPECT_EQ(s.realizationCapacity, -4);         // not checked here
  EXPECT_EQ(s.modelCode, ModelCode{3});         // not checked here either
  EXPECT_EQ(s.coefficientA, 0.0f);              // null value: stays as it was
  EXPECT_EQ(s.coefficientB, 0.0f);
  EXPECT_EQ(s.reportFileName, std::string(40, 'r'));
  EXPECT_EQ(readSettingsFrom("'my run.dpm'\n1\n1\n1\n1\n1\nr\n").particleFileName,
            padded("my run.dpm"));
}

TEST(RunSettings, NamesTakeTheLengthAsked) {
  const std::string name = "results/ms2_report_for_reactor_case_17_long.txt";
  const std::string text = "'" + name + "'\n1\n1\n1\n1\n1\n'" + name + "'\n";
  EXPECT_EQ(readSettingsFrom(text).reportFileName, name.substr(0, 40));
  const RunSettings whole = readSettingsFrom(text, 100);
  EXPECT_EQ(whole.particleFileName, name + std::string(100 - name.size(), ' '));
  EXPECT_EQ(whole.reportFileName, name + std::string(100 - name.size(), ' '));
  EXPECT_EQ(whole.valuesRead, 7);
}

// A settings file that fails keeps the values before its fault: a batch
// still knows which particle file it named.
TEST(RunSettings, FailureKeepsTheValuesReadBeforeIt) {
  TemporaryInput input("p2.dpm\n100\n10\n2\nA\n0.01\nr.txt\n");
  RunSettings settings;
  EXPECT_THROW(readRunSettings(input.reader, fileNameLength, settings), FatalError);
  EXPECT_EQ(settings.valuesRead, 4);
  EXPECT_EQ(settings.particleFileName, padded("p2.dpm"));
  EXPECT_EQ(settings.modelCode, ModelCode::Linear);
}

TEST(RunSettings, SixValuesOnlyAreTheEndOfTheFile) {
  expectFatal([] { readSettingsFrom("a\n1\n2\n1\n1.0\n2.0\n\n\n"); },
              FailureKind::EndOfFileDuringRead, "/d/run.txt",
              "line 8: the file ended before the value was read");
}

TEST(RunSettings, LettersForACapacityAreASyntaxError) {
  expectFatal([] { readSettingsFrom("a\nmany\n"); }, FailureKind::ValueSyntaxError, "/d/run.txt",
              "line 2, column 1: \"many\" is not a number");
}

// The places a batch's checks name: each value's own line, past blank
// lines and a quoted name over two, and the first number directly followed
// by a comma and a digit, with its column and text.
TEST(RunSettings, NotesTheLineOfEachValueAndTheFirstDecimalComma) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int64_t> lines;
    int commaSetting;
    std::size_t commaColumn;
    std::string readText, afterComma;
  };
  const Case cases[] = {
      {"no comma",
       "'out\nput.dpm'\n\n100\n10, 20\n\t2,\n0 ,5\n\n0.01 x,1\nr.txt\n",
       {2, 4, 5, 6, 7, 9, 10},
       -1,
       0,
       "",
       ""},
      {"a decimal comma in A",
       "p\n1\n2\n1\n  +17,5e2 remark\n0,25\nr\n",
       {1, 2, 3, 4, 5, 6, 7},
       4,
       3,
       "+17",
       "5e2"},
      {"a comma after a point in B, digits in groups after it",
       "p\n1\n2\n1\n17.5\n1.5,000.2/\nr\n",
       {1, 2, 3, 4, 5, 6, 7},
       5,
       1,
       "1.5",
       "000.2"},
      {"commas in a capacity",
       "p\n5,000,000\n2\n1\n1\n2\nr\n",
       {1, 2, 3, 4, 5, 6, 7},
       1,
       1,
       "5",
       "000,000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryInput input(c.text);
    SettingsPlaces places;
    RunSettings settings;
    readRunSettings(input.reader, fileNameLength, settings, &places);
    EXPECT_EQ(std::vector<int64_t>(places.lines, places.lines + settingsCount), c.lines);
    EXPECT_EQ(places.commaSetting, c.commaSetting);
    EXPECT_EQ(places.commaColumn, c.commaColumn);
    EXPECT_EQ(places.readText, c.readText);
    EXPECT_EQ(places.afterComma, c.afterComma);
  }
}

}  // namespace
