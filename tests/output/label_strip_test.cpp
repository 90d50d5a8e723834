/*
 * Checks the placing of labels in a single row, each as near its line as its neighbours and the
 * strip's ends allow. The packer returns left edges in input order, or an empty result when the
 * labels cannot fit. Fixed cases pin exact positions, and random ones are checked only for order,
 * spacing and bounds.
 */
#include "output/label_strip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr double stripLeft = 80.0;
constexpr double stripRight = 720.0;

// In the order of the lines, apart by the spacing, within the strip.
void expectOrderedApartWithin(const std::vector<LineLabel>& labels,
                              const std::vector<double>& lefts) {
  ASSERT_EQ(lefts.size(), labels.size());
  std::vector<std::size_t> order(labels.size());
  std::iota(order.begin(), order.end(), 0);
  // Stable, so labels whose lines share one x are expected in their given order; the exactly full
  // case has four such labels.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return labels[a].x < labels[b].x; });
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    EXPECT_GE(lefts[i], stripLeft - 1e-9) << i;
    EXPECT_LE(lefts[i] + labels[i].width, stripRight + 1e-9) << i;
    if (k > 0) {
      const std::size_t before = order[k - 1];
      EXPECT_GE(lefts[i], lefts[before] + labels[before].width + labelSpacing - 1e-9)
          << before << " then " << i;
    }
  }
}

TEST(PackLabels, ALabelAloneIsCentredOnItsLineAndHeldWithinTheStrip) {
  const auto middle = packLabels({{300.0, 100.0}}, stripLeft, stripRight);
  ASSERT_TRUE(middle);
  EXPECT_EQ((*middle)[0], 250.0);
  const auto atTheEnd = packLabels({{710.0, 100.0}}, stripLeft, stripRight);
  ASSERT_TRUE(atTheEnd);
  // Centred it would span 660 to 760, so it is pushed back until it ends at 720.
  EXPECT_EQ((*atTheEnd)[0], 620.0);
  const auto beforeTheStart = packLabels({{50.0, 100.0}}, stripLeft, stripRight);
  ASSERT_TRUE(beforeTheStart);
  EXPECT_EQ((*beforeTheStart)[0], stripLeft);
}

TEST(PackLabels, LabelsOfCloseLinesArePushedApartAroundTheirLinesInTheirOrder) {
  // Given out of order: the line at 298 is the leftmost.
  const std::vector<LineLabel> labels = {
      {300.0, 120.0}, {302.0, 120.0}, {298.0, 120.0}, {650.0, 80.0}};
  const auto lefts = packLabels(labels, stripLeft, stripRight);
  ASSERT_TRUE(lefts);
  expectOrderedApartWithin(labels, *lefts);
  // The three close ones stand as one group centred on the lines' mean, 300.
  EXPECT_NEAR((*lefts)[2] + (3 * 120.0 + 2 * labelSpacing) / 2.0, 300.0, 1e-9);
  EXPECT_EQ((*lefts)[3], 610.0);  // far enough to stay on its line
}

TEST(PackLabels, ExactlyFullFitsAndOnePixelMoreDoesNot) {
  // Four widths and three gaps add up to 640, the whole strip from 80 to 720.
  std::vector<LineLabel> labels(4, {400.0, (640.0 - 3 * labelSpacing) / 4.0});
  const auto full = packLabels(labels, stripLeft, stripRight);
  ASSERT_TRUE(full);
  expectOrderedApartWithin(labels, *full);
  EXPECT_EQ((*full)[0], stripLeft);
  labels[1].width += 1.0;
  EXPECT_FALSE(packLabels(labels, stripLeft, stripRight));
  // No labels at all is a success with nothing to place, not a failure to fit.
  EXPECT_TRUE(packLabels({}, stripLeft, stripRight));
}

TEST(PackLabels, AnyLinesThatFitGiveOrderedLabelsApart) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> x(0.0, 800.0);
  std::uniform_real_distribution<double> width(10.0, 60.0);
  for (int round = 0; round < 2000; ++round) {
    std::vector<LineLabel> labels(1 + static_cast<std::size_t>(round % 12));
    for (LineLabel& label : labels) label = {x(random), width(random)};
    // Squeezes lines from 0 to 800 into 400 to 408, so that nearly all labels must move.
    if (round % 3 == 0)
      for (LineLabel& label : labels) label.x = 400.0 + label.x / 100.0;  // a cluster
    const auto lefts = packLabels(labels, stripLeft, stripRight);
    if (!lefts) continue;
    expectOrderedApartWithin(labels, *lefts);
    // The helper's failures do not stop this loop; ending here names the first bad round.
    if (HasFailure()) FAIL() << "round " << round;
  }
}

}  // namespace
