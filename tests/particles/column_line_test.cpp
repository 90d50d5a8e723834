// The one-pass reading of a record of the solver's own layout against
// readColumnRecord on the line cut first, its reference, for each use of
// the columns: a line it takes must be a record there too, with the same
// values and name, and its end at the first LF; on the solver's lines and
// on every line a byte away from them.
#include "particles/column_line.h"

#include <gtest/gtest.h>

#include <string>

#include "line_variants.h"
#include "statement_checks.h"

namespace {

const std::string solverLines[] = {
    "((-4.750000e-01 0.000000e+00 0.000000e+00 1.100681e+00 6.107610e-04 3.608143e-02 "
    "9.478715e-07 2.972495e+02 1.335322e-15 4.451072e-16 3.000000e+00 0.000000e+00 0.000000e+00 "
    "7.906404e+02) injection-0:0)",
    "12 3 (( 1.83757848E-01\t2.32940087E-02\t1.72988148E-02\t1.3021E+00\t5.4506E-03\t-2.5612E-02\t"
    "1.0418E-06\t2.9815E+02\t1.1819E-15\t5.9096E-16\t2.0000E+00\t4.6351E-01\t4.6351E-01\t"
    "2.4483E+01 ) injection-1:1 )\r",
    "((4.24278e-01 6.92620e-03 -1.12269e-01 1.230e+00 4.120e-02 -7.451e-03 9.9716e-07 2.9871e+02 "
    "5.18209e-16 5.18209e-16 1.000e+00 6.43823e-01 6.4382e-01 9.904e+01)",
};

ColumnFormat formatOf(int32_t dose, int32_t weight, int32_t time, bool position) {
  ColumnFormat format;
  format.numbers = 14;
  format.dose = dose;
  format.weight = weight;
  format.time = time;
  format.position = position;
  return format;
}

// The dose alone; a weight, a time and the position; one column for all.
const ColumnFormat formats[] = {formatOf(13, -1, -1, false), formatOf(13, 10, 12, true),
                                formatOf(3, 3, 3, true)};

void expectAsReference(const std::string& bytes, const ColumnFormat& format) {
  const ReadBytes read(bytes, 16);
  ColumnRecord fast;
  const char* lineFeed = nullptr;
  if (!readColumnLine(read.begin(), read.dataEnd(), read.readable(), columnPlanOf(format), fast,
                      lineFeed))
    return;
  std::size_t expectedFeed;
  const std::string cut = cutFirstLine(bytes, expectedFeed);
  ASSERT_NE(expectedFeed, std::string::npos) << "a line taken without its LF";
  EXPECT_EQ(lineFeed - read.begin(), static_cast<std::ptrdiff_t>(expectedFeed));
  ColumnRecord reference;
  ASSERT_EQ(readColumnRecord(cut.data(), cut.size() - 1, format, reference), ColumnLine::Record)
      << "taken, but no record";
  EXPECT_EQ(bitsOf(fast.dose), bitsOf(reference.dose));
  EXPECT_EQ(bitsOf(fast.weight), bitsOf(reference.weight));
  EXPECT_EQ(bitsOf(fast.time), bitsOf(reference.time));
  for (int i = 0; i < positionValueCount; ++i)
    EXPECT_EQ(bitsOf(fast.position[i]), bitsOf(reference.position[i]));
  EXPECT_EQ(fast.name - read.begin(), reference.name - cut.data());
  EXPECT_EQ(fast.nameLength, reference.nameLength);
}

TEST(ColumnLine, TakesTheSolversLinesAsTheirReferenceReadsThem) {
  for (const ColumnFormat& format : formats)
    for (const std::string& line : solverLines) {
      SCOPED_TRACE(line);
      const ReadBytes read(line + "\n", 16);
      ColumnRecord record;
      const char* lineFeed = nullptr;
      EXPECT_TRUE(readColumnLine(read.begin(), read.dataEnd(), read.readable(),
                                 columnPlanOf(format), record, lineFeed));
      expectAsReference(line + "\n", format);
    }
}

TEST(ColumnLine, TakesOnlyWhatItsReferenceTakesOnEveryLineAByteAway) {
  for (const ColumnFormat& format : formats)
    for (const std::string& line : solverLines)
      for (const std::string& variant : lineVariants(line)) {
        SCOPED_TRACE(variant);
        expectAsReference(variant + "\n((1.0e+00 2.0e+00", format);
        if (HasFatalFailure()) return;
      }
}

TEST(ColumnLine, LeavesALineThatTheBytesReadDoNotEnd) {
  const ColumnPlan plan = columnPlanOf(formats[1]);
  for (const std::string& line : solverLines)
    for (std::size_t size = 0; size <= line.size(); ++size) {
      SCOPED_TRACE(size);
      const ReadBytes read(line.substr(0, size), 16);
      ColumnRecord record;
      const char* lineFeed = nullptr;
      EXPECT_FALSE(
          readColumnLine(read.begin(), read.dataEnd(), read.readable(), plan, record, lineFeed));
    }
}

}  // namespace
