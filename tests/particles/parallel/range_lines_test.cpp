// Cutting a file's records into ranges, and the lines of each range: ranges
// cut anywhere must share out the file's lines, each once, in order, cut as
// the line source cuts them.
#include "particles/parallel/range_lines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "input/line_source.h"
#include "temporary_folder.h"

namespace {

TEST(CutRanges, SharesOutTheBytesEvenly) {
  EXPECT_EQ(cutRanges(100, 110, 4), (std::vector<int64_t>{100, 102, 105, 107}));
  EXPECT_EQ(cutRanges(100, 103, 5), (std::vector<int64_t>{100, 100, 101, 101, 102}));
  EXPECT_EQ(cutRanges(7, 7, 3), (std::vector<int64_t>{7, 7, 7}));
  EXPECT_EQ(cutRanges(0, 1000, 1), (std::vector<int64_t>{0}));
  // Near 2^63, where a product of an offset and a range number would not
  // fit: 1 + i * (2^63 - 3) / 3.
  EXPECT_EQ(cutRanges(1, std::numeric_limits<int64_t>::max() - 1, 3),
            (std::vector<int64_t>{1, 3074457345618258602, 6148914691236517204}));
}

// Each range a quarter of what is left for two threads, but no larger than
// a 32nd of the whole nor smaller than the smallest, the last one what
// remains, less than twice the smallest.
TEST(CutRanges, GrowFinerToTheEnd) {
  // 2000 to 58000, then a quarter of what is left (6000, 4500, ...) down to 100.
  EXPECT_EQ(cutRangesFinerToTheEnd(0, 64000, 2, 100),
            (std::vector<int64_t>{0,     2000,  4000,  6000,  8000,  10000, 12000, 14000, 16000,
                                  18000, 20000, 22000, 24000, 26000, 28000, 30000, 32000, 34000,
                                  36000, 38000, 40000, 42000, 44000, 46000, 48000, 50000, 52000,
                                  54000, 56000, 58000, 59500, 60625, 61468, 62101, 62575, 62931,
                                  63198, 63398, 63548, 63661, 63761, 63861}));
  // A 32nd of the whole below the smallest: every range the smallest.
  EXPECT_EQ(cutRangesFinerToTheEnd(0, 1000, 2, 100),
            (std::vector<int64_t>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900}));
  EXPECT_EQ(cutRangesFinerToTheEnd(10, 60, 4, 100), (std::vector<int64_t>{10}));
  EXPECT_EQ(cutRangesFinerToTheEnd(5, 5, 4, 1), (std::vector<int64_t>{5}));
  // Many threads on a large file: every range after the first no larger
  // than the one before, the last ones the smallest.
  const std::vector<int64_t> starts = cutRangesFinerToTheEnd(0, int64_t{4} << 30, 15, 1 << 20);
  for (std::size_t i = 2; i < starts.size(); ++i)
    EXPECT_LE(starts[i] - starts[i - 1], starts[i - 1] - starts[i - 2]) << i;
  EXPECT_EQ(starts[starts.size() - 2] - starts[starts.size() - 3], 1 << 20);
  EXPECT_LT((int64_t{4} << 30) - starts.back(), 2 << 20);
  EXPECT_GT(starts.size(), 150u);
  EXPECT_LT(starts.size(), 400u);
}

struct Line {
  std::string text;
  int64_t offset;
  bool operator==(const Line& other) const { return text == other.text && offset == other.offset; }
};

std::ostream& operator<<(std::ostream& os, const Line& line) {
  return os << line.offset << ":\"" << line.text << "\"";
}

class RangeLinesTest : public ::testing::Test {
 protected:
  void use(const std::string& bytes) {
    bytes_ = bytes;
    writeFile(folder_.file("file"), bytes);
    fd_ = ::open(folder_.file("file").c_str(), O_RDONLY);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // The lines of [from, to), reading from `first` on.
  std::vector<Line> linesOf(int64_t first, int64_t from, int64_t to) {
    std::vector<Line> lines;
    startRange(range_, fd_, first, from, to);
    while (nextRangeLine(range_)) {
      EXPECT_EQ(range_.line[range_.length], '\n');
      lines.push_back({std::string(range_.line, range_.length), range_.lineOffset});
    }
    EXPECT_FALSE(range_.failed);
    return lines;
  }

  // The lines as the line source hands them out, from `first` on, with the
  // offsets at which they begin.
  std::vector<Line> sourceLines(int64_t first) {
    std::vector<Line> lines;
    LineSource source;
    openLineSource(source, fd_, "file", false);
    restartLineSourceAt(source, first, 0);
    for (int64_t offset = first; nextLine(source); offset = unreadOffset(source))
      lines.push_back({std::string(source.line, source.lineLength), offset});
    return lines;
  }

  std::string bytes_;
  RangeLines range_;
  int fd_ = -1;

 private:
  TemporaryFolder folder_;
};

const std::string mixedLines =
    "header\n"
    "first\r\n"
    "\r\n"
    "\n"
    "a\rb\r\r\n"
    "x\n"
    "last without an end\r";

TEST_F(RangeLinesTest, RangesOfEveryWidthShareOutTheLinesAsTheLineSourceCutsThem) {
  use(mixedLines);
  const int64_t first = 7;  // after "header\n"
  const int64_t size = static_cast<int64_t>(bytes_.size());
  const std::vector<Line> expected = sourceLines(first);
  ASSERT_EQ(expected.size(), 6u);
  EXPECT_EQ(expected.back(), (Line{"last without an end", 25}));
  for (int64_t width = 1; width <= size; ++width) {
    SCOPED_TRACE("ranges of " + std::to_string(width) + " bytes");
    std::vector<Line> lines;
    for (int64_t from = first; from < size; from += width) {
      const int64_t to = from + width < size ? from + width : std::numeric_limits<int64_t>::max();
      for (const Line& line : linesOf(first, from, to)) lines.push_back(line);
    }
    EXPECT_EQ(lines, expected);
  }
}

TEST_F(RangeLinesTest, ARangeHoldsTheLinesThatStartInIt) {
  use("header\nab\r\ncd\nef");
  // "ab" starts at 7, "cd" at 11, "ef" at 14; 10 is the LF after the CR.
  EXPECT_EQ(linesOf(7, 7, 8), (std::vector<Line>{{"ab", 7}}));
  EXPECT_EQ(linesOf(7, 8, 11), (std::vector<Line>{}));
  EXPECT_EQ(linesOf(7, 10, 12), (std::vector<Line>{{"cd", 11}}));
  EXPECT_EQ(linesOf(7, 11, 11), (std::vector<Line>{}));
  EXPECT_EQ(linesOf(7, 12, 100), (std::vector<Line>{{"ef", 14}}));
  EXPECT_EQ(linesOf(7, 15, 100), (std::vector<Line>{}));
}

TEST_F(RangeLinesTest, HandsOutTheEndMarkLikeAnyLine) {
  use("h\nx\n\x1a\ny\n");
  EXPECT_EQ(linesOf(2, 2, 100), (std::vector<Line>{{"x", 2}, {"\x1a", 4}, {"y", 6}}));
}

TEST_F(RangeLinesTest, LinesCrossingBlocksAreWhole) {
  // Lines of varied lengths past several blocks, so that lines run across
  // the ends of blocks at every phase.
  std::string bytes = "h\n";
  std::vector<Line> expected;
  for (std::size_t n = 0; bytes.size() < 3 * rangeBlockSize; n = (n * 7 + 13) % 9973) {
    expected.push_back(
        {std::string(n, static_cast<char>('a' + n % 26)), static_cast<int64_t>(bytes.size())});
    bytes += expected.back().text + (n % 2 ? "\r\n" : "\n");
  }
  use(bytes);
  const int64_t middle = static_cast<int64_t>(bytes.size() / 2);
  std::vector<Line> lines = linesOf(2, 2, middle);
  for (const Line& line : linesOf(2, middle, std::numeric_limits<int64_t>::max()))
    lines.push_back(line);
  EXPECT_EQ(lines, expected);
}

TEST_F(RangeLinesTest, ALineLongerThanABlockFailsTheRange) {
  use("h\nshort\n" + std::string(rangeBlockSize + 1, 'x') + "\nafter\n");
  startRange(range_, fd_, 2, 2, std::numeric_limits<int64_t>::max());
  ASSERT_TRUE(nextRangeLine(range_));
  EXPECT_EQ(std::string(range_.line, range_.length), "short");
  EXPECT_FALSE(nextRangeLine(range_));
  EXPECT_TRUE(range_.failed);
}

TEST_F(RangeLinesTest, AReadThatFailsFailsTheRange) {
  startRange(range_, -1, 0, 0, 100);
  EXPECT_FALSE(nextRangeLine(range_));
  EXPECT_TRUE(range_.failed);
}

}  // namespace
