/*
 * Checks how labels beside vertical positions are spread over rows so that they do not cover each
 * other. Each test hands over label positions and widths, the plot's two ends and a row count,
 * then reads back a left edge and a row per label, in input order.
 */
#include "output/label_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Labels that merely touch do not count as overlapping.
bool overlapping(const LineLabel& a, const PlacedLabel& pa, const LineLabel& b,
                 const PlacedLabel& pb) {
  return pa.row == pb.row && pa.left < pb.left + b.width && pb.left < pa.left + a.width;
}

TEST(StaggerLabels, LabelsOfCloseLinesGoToRowsOfTheirOwn) {
  const std::vector<LineLabel> labels = {{300.0, 120.0}, {302.0, 120.0}, {298.0, 120.0},
                                         {600.0, 80.0}};
  const std::vector<PlacedLabel> placed = staggerLabels(labels, 80.0, 720.0, 6);
  ASSERT_EQ(placed.size(), labels.size());
  // The leftmost line first: 298 in row 0, then 300 and 302 below it.
  EXPECT_EQ(placed[2].row, 0);
  EXPECT_EQ(placed[0].row, 1);
  EXPECT_EQ(placed[1].row, 2);
  EXPECT_EQ(placed[3].row, 0);  // far enough to share the first row
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(placed[i].left, labels[i].x + 4.0) << "after its line";
    for (std::size_t j = i + 1; j < labels.size(); ++j)
      EXPECT_FALSE(overlapping(labels[i], placed[i], labels[j], placed[j])) << i << " " << j;
  }
}

TEST(StaggerLabels, ALabelThatWouldPassThePlotsEndGoesBeforeItsLine) {
  const std::vector<PlacedLabel> placed = staggerLabels({{700.0, 100.0}}, 80.0, 720.0, 6);
  // After the line it would end at 804, past 720.
  EXPECT_EQ(placed[0].left, 700.0 - 4.0 - 100.0);
  EXPECT_EQ(placed[0].row, 0);
}

TEST(StaggerLabels, WithEveryRowTakenTheRowOfLeastOverlap) {
  std::vector<LineLabel> labels;
  for (int i = 0; i < 4; ++i) labels.push_back({200.0, 100.0});
  // Row 0 holds two labels it would overlap, rows 1 and 2 one each.
  labels.push_back({290.0, 100.0});
  // The last label spans 294 to 394 and the others 204 to 304, so rows 1 and 2 tie at 10 and the
  // upper one wins.
  const std::vector<PlacedLabel> placed = staggerLabels(labels, 80.0, 720.0, 3);
  EXPECT_EQ(placed[0].row, 0);
  EXPECT_EQ(placed[1].row, 1);
  EXPECT_EQ(placed[2].row, 2);
  EXPECT_EQ(placed[3].row, 0);
  EXPECT_EQ(placed[4].row, 1);
}

}  // namespace
