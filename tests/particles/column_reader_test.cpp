// The reader of the solver's own layout: every tolerated form and every
// fault, each read record by record and again in parallel with its ranges
// cut at every line start and at odd bytes, which must agree to the byte:
// the same progress calls, the same failure, the same tables.
#include "particles/column_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "parallel/parallel_cuts.h"
#include "temporary_folder.h"

namespace {

// Turns the progress calls into one text, a line for each, such as "3 7 last". Comparing two such
// texts checks the order, the counts and the position of the last call at once.
class RecordedProgress final : public RealizationProgress {
 public:
  void realizationClosed(int32_t realization, int32_t count, bool last) override {
    calls +=
        std::to_string(realization) + " " + std::to_string(count) + (last ? " last" : "") + "\n";
  }
  std::string calls;
};

// Everything that one read leaves behind, copied out so that readings made with different cuts can
// be compared field by field.
struct Reading {
  std::string progress;
  std::string failure;  // "kind: reason", or empty
  std::vector<float> doses;
  std::vector<float> weights;
  std::vector<float> times;
  std::vector<int32_t> counts;
  int32_t realizations = 0;
  int64_t lineNumber = 0;  // the source's, after the read
};

// The room in the tables: up to 40 particles in each of up to 8 realizations. `columns` counts
// realizations here, not the numeric columns of the file.
constexpr int32_t slots = 40;
constexpr int32_t columns = 8;

// Writes the bytes to a file of its own, reads it with the given cuts and gathers the outcome. A
// FatalError is part of the result rather than a failed test, since the fault cases expect one.
Reading readWith(const std::string& bytes, const ColumnReading& options,
                 const ParallelReading& parallel) {
  TemporaryFolder folder;
  const std::string path = folder.file("sample.dpm");
  writeFile(path, bytes);
  Reading reading;
  // The tables start at -1, which no dose, weight or time chosen in the cases equals, so a slot
  // that the reader never filled can be told from one holding a value, and a stray write shows up
  // in the comparison.
  reading.doses.assign(slots * columns, -1.0f);
  reading.weights.assign(slots * columns, -1.0f);
  reading.times.assign(slots * columns, -1.0f);
  reading.counts.assign(columns, -1);
  DoseTable table;
  table.particleSlots = slots;
  table.realizationSlots = columns;
  table.doses = reading.doses.data();
  table.counts = reading.counts.data();
  // The weight and time tables are handed over only when their column is asked for. Otherwise the
  // vectors keep their -1 throughout, which the test relies on for the times.
  if (!options.weight.empty()) table.weights = reading.weights.data();
  if (!options.time.empty()) table.times = reading.times.data();
  LineSource source;
  openLineSource(source, ::open(path.c_str(), O_RDONLY), path, false);
  RecordedProgress progress;
  try {
    readColumnFile(source, table, progress, options, parallel);
    // Reached only when the read succeeds; after a failure the count stays 0.
    reading.realizations = table.realizations;
  } catch (const FatalError& error) {
    reading.failure = std::string(kindText(error.kind)) + ": " + placedReason(error);
  }
  ::close(source.fd);
  reading.lineNumber = source.lineNumber;
  reading.progress = progress.calls;
  return reading;
}

const char* const header = "(outlet-2.5_a=b 5)\n(X Y Z n-in-parcel UV-dose name)\n";

// A record of the five columns x y z n-in-parcel uv-dose; realization r's
// first particle at the inlet.
std::string record(int r, int i, const char* name = nullptr) {
  // For r = 0 and i = 2 this gives ((2.5e-02 0.25e-01 -1.0e-02 3.5e-01 114.125) injection-0:2),
  // with the dose from 100 + 7 * 2 + 3 * 0. The inlet position is the same text for each r, and
  // its return is what starts a new realization under the position rule.
  const std::string position =
      i == 0 ? "-4.75e-01 0.0e+00 0.0e+00"
             : std::to_string(i) + ".5e-02 " + std::to_string(r) + ".25e-01 -1.0e-02";
  const std::string weight = std::to_string(1 + (i % 3)) + ".5e-01";
  const std::string dose = std::to_string(100 + 7 * i + 3 * r) + ".125";
  const std::string shown = name != nullptr ? name : "injection-0:" + std::to_string(i);
  return "((" + position + " " + weight + " " + dose + ") " + shown + ")\n";
}

std::string file(const std::vector<int>& sizes) {
  std::string text = header;
  for (std::size_t r = 0; r < sizes.size(); ++r)
    for (int i = 0; i < sizes[r]; ++i) text += record(static_cast<int>(r), i);
  return text;
}

// Builds the reading options in the order dose, weight, split rule, time. An empty weight or time
// asks for no such column, and a mistyped split rule is reported as a test failure.
ColumnReading options(const char* dose, const char* weight = "", const char* split = "position",
                      const char* time = "") {
  ColumnReading reading;
  reading.dose = dose;
  reading.weight = weight;
  reading.time = time;
  EXPECT_TRUE(parseSplitRule(split, reading));
  return reading;
}

struct ColumnCase {
  const char* name;
  std::string bytes;
  ColumnReading options;
  std::string progress;  // the progress calls, or "" where the read fails
  std::string failure;   // "kind: reason" or ""
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the
// whole file's bytes.
void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }

class ColumnFile : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnFile, ReadsAlikeOnEveryCutOfItsRanges) {
  const ColumnCase& c = GetParam();
  // Empty braces give no cuts, so this is the record-by-record read. It is checked against the
  // expected texts first and then serves as the reference for the cut readings.
  const Reading sequential = readWith(c.bytes, c.options, {});
  EXPECT_EQ(sequential.failure, c.failure);
  // The calls a failing read makes before its fault are not spelled out in the case, but the loop
  // below still requires them to be the same for each set of cuts.
  if (c.failure.empty()) {
    EXPECT_EQ(sequential.progress, c.progress);
  }
  // A time column fills a time in every slot a dose fills, and only then.
  if (c.failure.empty()) {
    for (std::size_t slot = 0; slot < sequential.doses.size(); ++slot)
      EXPECT_EQ(sequential.times[slot] != -1.0f,
                !c.options.time.empty() && sequential.doses[slot] != -1.0f)
          << slot;
  }
  // Cuts at line starts give ranges of whole lines; cuts at each 7th or 97th byte mostly fall
  // inside numbers, names or line ends; the last set has a single cut at byte 0.
  const ParallelReading cuttings[] = {cutAt(lineStarts(c.bytes), 1), cutAt(lineStarts(c.bytes), 3),
                                      cutAt(everyNthByte(c.bytes, 7), 2),
                                      cutAt(everyNthByte(c.bytes, 97), 4), cutAt({0}, 2)};
  for (const ParallelReading& parallel : cuttings) {
    SCOPED_TRACE(std::to_string(parallel.cuts.size()) + " cuts");
    const Reading reading = readWith(c.bytes, c.options, parallel);
    EXPECT_EQ(reading.progress, sequential.progress);
    EXPECT_EQ(reading.failure, sequential.failure);
    // After a fault only the progress and the reason have to agree; what the tables hold by then
    // is not compared.
    if (!c.failure.empty()) continue;
    // Header lines only: no line went through the record-by-record reader.
    EXPECT_EQ(reading.lineNumber, 2);
    EXPECT_EQ(reading.realizations, sequential.realizations);
    EXPECT_EQ(reading.doses, sequential.doses);
    EXPECT_EQ(reading.weights, sequential.weights);
    EXPECT_EQ(reading.times, sequential.times);
    EXPECT_EQ(reading.counts, sequential.counts);
  }
}

// Replaces the first occurrence only, and reports a text that is not found. So in WithCrLf the
// change of "\n" touches just the first header line, and the change of "5)\n" just the record
// named injection-0:5: the file mixes both line ends.
std::string with(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// Has to stand above the strings built from it, because objects at namespace scope in one file are
// initialised from top to bottom.
const std::string three = file({6, 5, 7});
// Records 3 and 4 of the first realization repeat the inlet position: by
// position it splits in pieces, by name it does not.
const std::string recurring = with(with(three, record(0, 3), record(0, 0, "injection-0:3")),
                                   record(0, 4), record(0, 0, "injection-0:4"));
const std::string appended = file({6, 5}) + ")\n\n" + file({7}).substr(0);
const std::string noNames = [] {
  std::string text = three;
  // Each pass erases from the blank after the numbers up to the record's last parenthesis, so ")
  // injection-0:0)" becomes "))". The loop ends once no such name is left.
  for (std::size_t at; (at = text.find(") injection")) != std::string::npos;)
    text.erase(at + 1, text.find(')', at + 1) - at - 1);
  return text;
}();

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnFile,
    ::testing::Values(
        ColumnCase{"ByName", three, options("uv-dose"), "1 6\n2 5\n3 7 last\n", ""},
        ColumnCase{"ByNumberWithWeights", three, options("5", "N-IN-PARCEL"),
                   "1 6\n2 5\n3 7 last\n", ""},
        // The residence time from a column converted for nothing else, and
        // from the weight's column too.
        ColumnCase{"WithTimes", three, options("uv-dose", "", "position", "y"),
                   "1 6\n2 5\n3 7 last\n", ""},
        ColumnCase{"WithTimesAndWeights", recurring,
                   options("uv-dose", "n-in-parcel", "count:4", "n-in-parcel"),
                   "1 4\n2 4\n3 4\n4 4\n5 2 last\n", ""},
        ColumnCase{"ATimeOutOfRange", with(three, "1.25e-01 -1.0e-02", "1.25e+99 -1.0e-02"),
                   options("uv-dose", "", "position", "2"), "",
                   "value conversion error: line 10, column 11: \"1.25e+99\" is out of range "
                   "for a single"},
        ColumnCase{"AnUnknownTimeColumn", three, options("uv-dose", "", "position", "time"), "",
                   "unknown column: the time column \"time\" is none of the file's 5: 1 X, 2 Y, "
                   "3 Z, 4 n-in-parcel, 5 UV-dose"},
        ColumnCase{"WithCrLf", with(with(three, "\n", "\r\n"), "5)\n", "5)\r\n"),
                   options("uv-dose"), "1 6\n2 5\n3 7 last\n", ""},
        ColumnCase{"TabsIdsAndNoBlankAfterTheParentheses",
                   with(with(three, record(1, 2),
                             "3 4017 ((\t1.5e-02\t1.25e-01 -1.0e-02\t"
                             "1.5e-01 117.125)\tinjection-0:2)\n"),
                        "((-4.75e-01", "(( -4.75e-01"),
                   options("uv-dose"), "1 6\n2 5\n3 7 last\n", ""},
        ColumnCase{"RecurringPositionByPosition", recurring, options("uv-dose"),
                   "1 3\n2 1\n3 2\n4 5\n5 7 last\n", ""},
        ColumnCase{"RecurringPositionByName", recurring, options("uv-dose", "", "name"),
                   "1 6\n2 5\n3 7 last\n", ""},
        ColumnCase{"ByCount", recurring, options("uv-dose", "", "count:4"),
                   "1 4\n2 4\n3 4\n4 4\n5 2 last\n", ""},
        ColumnCase{"AppendedByName", appended, options("uv-dose", "", "name"),
                   "1 6\n2 5\n3 7 last\n", ""},
        ColumnCase{"WithoutNames", noNames, options("uv-dose"), "1 6\n2 5\n3 7 last\n", ""},
        ColumnCase{"WithoutNamesByName", noNames, options("uv-dose", "", "name"), "",
                   "value syntax error: line 3, column 45: \")\" stands where the record's "
                   "name belongs, which splits the realizations"},
        ColumnCase{"AnUnknownName", three, options("dose"), "",
                   "unknown column: the dose column \"dose\" is none of the file's 5: 1 X, 2 Y, "
                   "3 Z, 4 n-in-parcel, 5 UV-dose"},
        ColumnCase{"ANumberBeyondTheHeader", three, options("uv-dose", "6"), "",
                   "unknown column: the weight column \"6\" is none of the file's 5: 1 X, 2 Y, "
                   "3 Z, 4 n-in-parcel, 5 UV-dose"},
        ColumnCase{"FewerNumbers", with(three, "3.5e-01 114.125)", "114.125)"), options("uv-dose"),
                   "",
                   "value syntax error: line 5, column 36: \")\" ends the record after 4 "
                   "numbers; the header gives 5"},
        ColumnCase{"MoreNumbers", with(three, "114.125)", "114.125 9.5e+00)"), options("uv-dose"),
                   "",
                   "value syntax error: line 5, column 45: \"9.5e+00\" is a number beyond the 5 "
                   "of the header"},
        ColumnCase{"ANumberThatDoesNotConvert", with(three, "114.125)", "114.1x5)"),
                   options("uv-dose"), "",
                   "value syntax error: line 5, column 37: \"114.1x5\" is not a number"},
        ColumnCase{"AnUncheckedColumnOutOfRange", with(three, "2.5e-01", "2.5e+99"),
                   options("uv-dose"), "",
                   "value conversion error: line 4, column 29: \"2.5e+99\" is out of range for "
                   "a single"},
        ColumnCase{"ANegativeWeight", with(three, "3.5e-01 114.125", "-3.5e-01 114.125"),
                   options("uv-dose", "n-in-parcel"), "",
                   "value conversion error: line 5, column 29: \"-3.5e-01\" is not a weight: a "
                   "weight is a number from 0 up"},
        ColumnCase{"AHeaderOfAnotherFile", with(appended, ")\n\n(outlet", ")\n\n(inlet"),
                   options("uv-dose"), "",
                   "value syntax error: line 16, column 1: \"(inlet-2.5_a=b 5)\" is not a record "
                   "\"((<numbers>) <name>)\""},
        ColumnCase{"ARecordNotClosed", with(three, "114.125) injection-0:2)", "114.125) a b)"),
                   options("uv-dose"), "",
                   "value syntax error: line 5, column 48: \"b)\" stands where the record's \")\" "
                   "belongs"}));

// The first line's last integer counts the columns only where the second
// line's names agree: a seed or a free-text line leaves the count to the
// first record.
TEST(ColumnHeader, CountsTheColumnsInTheFirstRecordWhereTheFirstLineDoesNotGiveThem) {
  // The seed is the telling case: 2026 is the last integer of its line but does not agree with the
  // four names below it, so the four numbers of the first record decide.
  for (const char* first : {"(outlet)", "(outlet, seed 2026)", "free text"}) {
    SCOPED_TRACE(first);
    const Reading reading =
        readWith(std::string(first) + "\n(x y z uv-dose)\n((1 2 3 4) a)\n", options("uv-dose"), {});
    EXPECT_EQ(reading.failure, "");
    EXPECT_EQ(reading.doses[0], 4.0f);
  }
  const Reading none = readWith("(outlet)\n(x y z uv-dose)\n", options("uv-dose"), {});
  EXPECT_EQ(none.failure,
            "value syntax error: line 1: \"(outlet)\" gives no count of numeric columns "
            "\"(<surface name> <number of columns>)\", and no record follows the header to "
            "count them in");
}

TEST(SplitRule, TakesTheThreeRulesAndNothingElse) {
  ColumnReading reading;
  EXPECT_TRUE(parseSplitRule("count:1", reading));
  EXPECT_EQ(splitRuleText(reading), "count:1");
  // The largest int32_t is still taken; one more, 2147483648, is among the refused texts below, as
  // are zero, a sign and trailing characters. Rule names are matched by case, unlike the column
  // names, so "Name" is refused too.
  EXPECT_TRUE(parseSplitRule("count:2147483647", reading));
  EXPECT_EQ(reading.splitCount, 2147483647);
  for (const char* refused :
       {"count:0", "count:", "count:2147483648", "count:-1", "Name", "", "count:1x"})
    EXPECT_FALSE(parseSplitRule(refused, reading)) << refused;
  EXPECT_TRUE(parseSplitRule("name", reading));
  EXPECT_EQ(splitRuleText(reading), "name");
}

}  // namespace
