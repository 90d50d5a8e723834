// The prefix over ranges: from what each range holds on its own, where each
// range's first record goes, the counts of the realizations closed, and
// where the plain records end. The expected layouts are worked out by hand,
// record by record, as the reader places them.
#include "particles/parallel/range_prefix.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A range's scan; its last record lies at x = endOffset, so that the
// prefix's last position shows which range gave it.
RangeScan scan(int64_t records, std::vector<int64_t> closings, int64_t endOffset,
               bool stopped = false) {
  RangeScan s;
  s.records = records;
  s.closings = std::move(closings);
  s.endOffset = endOffset;
  s.lastPosition[0] = static_cast<float>(endOffset);
  s.stopped = stopped;
  return s;
}

// The ranges added to a prefix as the parallel reader adds them: in file order, up
// to and including the first stopped one.
RangePrefix prefixOf(const std::vector<RangeScan>& scans) {
  RangePrefix prefix;
  for (const RangeScan& scan : scans) {
    extendPrefix(prefix, scan);
    if (prefix.stopped) break;
  }
  return prefix;
}

struct PrefixRow {
  const char* name;
  std::vector<RangeScan> scans;
  std::vector<std::pair<int32_t, int32_t>> starts;  // realization, slot
  std::vector<int32_t> closedCounts;
  int64_t records;
  bool stopped;
  int64_t endOffset;
  int32_t realization, slot, neededSlots;
};

void PrintTo(const PrefixRow& row, std::ostream* os) { *os << row.name; }

class Prefix : public ::testing::TestWithParam<PrefixRow> {};

TEST_P(Prefix, PlacesEveryRange) {
  const PrefixRow& row = GetParam();
  const RangePrefix prefix = prefixOf(row.scans);
  std::vector<std::pair<int32_t, int32_t>> starts;
  for (const RangeStart& start : prefix.starts) starts.emplace_back(start.realization, start.slot);
  EXPECT_EQ(starts, row.starts);
  EXPECT_EQ(prefix.closedCounts, row.closedCounts);
  EXPECT_EQ(prefix.records, row.records);
  EXPECT_EQ(prefix.stopped, row.stopped);
  EXPECT_EQ(prefix.endOffset, row.endOffset);
  EXPECT_EQ(prefix.lastPosition[0], row.records > 0 ? static_cast<float>(row.endOffset) : 0.0f);
  EXPECT_EQ(prefix.realization, row.realization);
  EXPECT_EQ(prefix.slot, row.slot);
  EXPECT_EQ(prefix.neededSlots, row.neededSlots);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Prefix,
    ::testing::Values(
        // The first record is slot 1 of realization 1; the next goes to 6.
        PrefixRow{"OneRangeNoClosing", {scan(5, {}, 40)}, {{1, 1}}, {}, 5, false, 40, 1, 6, 0},
        // Records 0 to 2, a closing (slot 4, count 3), at once another
        // (slot 2, count 1), then one record in slot 2 of realization 3.
        PrefixRow{"ClosingsInARow", {scan(6, {3, 4}, 90)}, {{1, 1}}, {3, 1}, 6, false, 90, 3, 3, 4},
        // Realization 1 runs through ranges 0 and 1 (4 + 1 records), closed
        // in range 1; realization 2 through ranges 1 to 3, where a record at
        // the reference position opens range 3.
        PrefixRow{"RealizationsSpanningRanges",
                  {scan(4, {}, 30), scan(3, {1}, 60), scan(0, {}, -1), scan(2, {0}, 80)},
                  {{1, 1}, {1, 5}, {2, 3}, {2, 3}},
                  {5, 2},
                  9,
                  false,
                  80,
                  3,
                  3,
                  6},
        // Ranges after the first one stopped are no part of the prefix.
        PrefixRow{"StopsAtTheFirstStoppedRange",
                  {scan(2, {}, 10), scan(3, {2}, 50, true), scan(5, {1}, 99)},
                  {{1, 1}, {1, 3}},
                  {4},
                  5,
                  true,
                  50,
                  2,
                  2,
                  5},
        // A range stopped at its first line: the last plain record is the
        // one before it, in an earlier range.
        PrefixRow{"StoppedAtARangesFirstLine",
                  {scan(2, {}, 10), scan(0, {}, -1), scan(0, {}, -1, true)},
                  {{1, 1}, {1, 3}, {1, 3}},
                  {},
                  2,
                  true,
                  10,
                  1,
                  3,
                  0},
        PrefixRow{"NoRecords", {scan(0, {}, -1, true)}, {{1, 1}}, {}, 0, true, -1, 1, 1, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
