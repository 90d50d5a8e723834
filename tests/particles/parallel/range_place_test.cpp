// The place stage: a range's doses go to their slots from the prefix's
// start, closing a realization at each of the scan's closings, and the
// range's copy of them is given back at once, so that a read holds only
// the copies of the ranges not yet placed.
#include "particles/parallel/range_place.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PlaceRange, PlacesTheDosesAndGivesBackTheRangesCopy) {
  RangeScan scan;
  scan.records = 5;
  scan.doses = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  scan.weights = {0.5f, 0.25f, 1.0f, 2.0f, 4.0f};
  scan.closings = {2};
  std::vector<float> doses(4 * 3, -1.0f);
  std::vector<float> weights(4 * 3, -1.0f);
  std::vector<int32_t> counts(3, -1);
  DoseTable table{4, 3, doses.data(), counts.data(), weights.data()};
  // Realization 1 holds two particles before the range; record 2 closes it
  // and opens realization 2, which records 3 and 4 fill on.
  placeRange(scan, {1, 3}, 0, table);
  EXPECT_EQ(doses, (std::vector<float>{-1, -1, 1, 2, 3, 4, 5, -1, -1, -1, -1, -1}));
  EXPECT_EQ(weights, (std::vector<float>{-1, -1, 0.5f, 0.25f, 1, 2, 4, -1, -1, -1, -1, -1}));
  EXPECT_EQ(counts, (std::vector<int32_t>{4, -1, -1}));
  EXPECT_EQ(scan.doses.capacity(), 0u);
  EXPECT_EQ(scan.weights.capacity(), 0u);
  EXPECT_EQ(scan.closings.capacity(), 0u);
}

}  // namespace
