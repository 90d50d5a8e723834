// The one-pass reading of a plain line against readPlainRecord on the line
// cut first, its reference: a line it takes must be one readPlainRecord
// takes, to the very same record, with the line's end at its first LF; on
// the solver's lines and on every line a byte away from them.
#include "particles/plain_line.h"

#include <gtest/gtest.h>

#include <string>

#include "line_variants.h"
#include "statement_checks.h"

namespace {

const std::string solverLines[] = {
    "((-4.750000e-01 0.000000e+00 0.000000e+00 1.100681e+00 6.107610e-04 3.608143e-02 "
    "9.478715e-07 2.972495e+02 1.335322e-15 4.451072e-16 3.000000e+00 0.000000e+00 0.000000e+00 "
    "7.906404e+02) injection-0:0)",
    "((1.83757848E-01\t2.32940087E-02\t1.72988148E-02\t1.3021E+00\t5.4506E-03\t-2.5612E-02\t"
    "1.0418E-06\t2.9815E+02\t1.1819E-15\t5.9096E-16\t2.0000E+00\t4.6351E-01\t4.6351E-01\t"
    "2.4483E+01) injection-1:1)\r",
    "((4.24278e-01 6.92620e-03 -1.12269e-01 1.230e+00 4.120e-02 -7.451e-03 9.9716e-07 2.9871e+02 "
    "5.18209e-16 5.18209e-16 1.000e+00 6.43823e-01 6.4382e-01 9.904e+01) injection-2:2)  ",
    // a dose apart from its text, one fraction digit, none, one exponent
    // digit, a long fraction, two blanks
    "ab-1.5e-1  2.e+00 3.0e+0 1.2345678901e-05 1.0e+29 9.9e-99 0.0e-0 1.0e+00 1.0e+00 "
    "1.0e+00 1.0e+00 1.0e+00 1.0e+00 1.762549e+03 x name-of-a-particle",
};

// What readPlainLine and readPlainRecord give for the line that begins
// `bytes`, compared.
void expectAsReference(const std::string& bytes) {
  const ReadBytes read(bytes, 16);
  PlainRecord fast;
  const char* lineFeed = nullptr;
  if (!readPlainLine(read.begin(), read.dataEnd(), read.readable(), fast, lineFeed)) return;
  std::size_t expectedFeed;
  const std::string cut = cutFirstLine(bytes, expectedFeed);
  ASSERT_NE(expectedFeed, std::string::npos) << "a line taken without its LF";
  EXPECT_EQ(lineFeed - read.begin(), static_cast<std::ptrdiff_t>(expectedFeed));
  PlainRecord reference;
  ASSERT_TRUE(readPlainRecord(cut.data(), cut.size() - 1, reference)) << "taken, but not plain";
  for (int i = 0; i < positionValueCount; ++i)
    EXPECT_EQ(bitsOf(fast.position[i]), bitsOf(reference.position[i]));
  EXPECT_EQ(bitsOf(fast.dose), bitsOf(reference.dose));
  EXPECT_EQ(fast.doseAt - read.begin(), reference.doseAt - cut.data());
  EXPECT_EQ(fast.name - read.begin(), reference.name - cut.data());
  EXPECT_EQ(fast.nameLength, reference.nameLength);
  EXPECT_EQ(fast.joined, reference.joined);
}

TEST(PlainLine, TakesTheSolversLinesAsTheirReferenceReadsThem) {
  for (const std::string& line : solverLines) {
    SCOPED_TRACE(line);
    PlainRecord record;
    const ReadBytes read(line + "\nnext", 16);
    const char* lineFeed = nullptr;
    EXPECT_TRUE(readPlainLine(read.begin(), read.dataEnd(), read.readable(), record, lineFeed));
    expectAsReference(line + "\nnext");
  }
}

TEST(PlainLine, TakesOnlyWhatItsReferenceTakesOnEveryLineAByteAway) {
  for (const std::string& line : solverLines)
    for (const std::string& variant : lineVariants(line)) {
      SCOPED_TRACE(variant);
      expectAsReference(variant + "\n((1.0e+00 2.0e+00");
      if (HasFatalFailure()) return;
    }
}

// A line that ends beyond the bytes read is not taken, wherever they end,
// however many more bytes may be loaded; and with none more, a line is
// read without a load beyond them.
TEST(PlainLine, LeavesALineThatTheBytesReadDoNotEnd) {
  for (const std::string& line : solverLines) {
    for (std::size_t size = 0; size <= line.size(); ++size) {
      SCOPED_TRACE(size);
      const ReadBytes read(line.substr(0, size), line.size() - size + 20);
      std::memcpy(read.bytes.get() + size + 1, line.data() + size + (size < line.size() ? 1 : 0),
                  line.size() - size - (size < line.size() ? 1 : 0));
      PlainRecord record;
      const char* lineFeed = nullptr;
      EXPECT_FALSE(readPlainLine(read.begin(), read.dataEnd(), read.readable(), record, lineFeed));
    }
    for (std::size_t padding = 0; padding <= 20; ++padding) {
      const ReadBytes tight(line + "\n", padding);
      PlainRecord record;
      const char* lineFeed = nullptr;
      if (readPlainLine(tight.begin(), tight.dataEnd(), tight.readable(), record, lineFeed))
        expectAsReference(line + "\n");
    }
  }
}

}  // namespace
