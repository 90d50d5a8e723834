/*
 * Places labels greedily, one pass from the leftmost line to the rightmost. Each label's position
 * across the plot is settled first from its own line and the plot's ends, and only then is a row
 * picked by measuring against the intervals that earlier labels left in `taken`. A placed label
 * never moves again.
 */
#include "output/label_rows.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr double gap = 4.0;      // between a line and its label
constexpr double spacing = 6.0;  // between two labels in a row

// Widens the new label by the spacing on both sides, so near misses count too: 10..30 against a
// taken 34..50 gives 36 - 34 = 2, although the texts are 4 apart.
double overlap(double left, double right, const std::vector<std::pair<double, double>>& taken) {
  double total = 0.0;
  for (const auto& [from, to] : taken)
    total += std::max(0.0, std::min(right + spacing, to) - std::max(left - spacing, from));
  return total;
}

}  // namespace

std::vector<PlacedLabel> staggerLabels(const std::vector<LineLabel>& labels, double plotLeft,
                                       double plotRight, int rows) {
  std::vector<std::size_t> order(labels.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return labels[a].x < labels[b].x; });
  std::vector<std::vector<std::pair<double, double>>> taken(static_cast<std::size_t>(rows));
  std::vector<PlacedLabel> placed(labels.size());
  for (const std::size_t i : order) {
    const LineLabel& label = labels[i];
    double left = label.x + gap;
    if (left + label.width > plotRight) left = label.x - gap - label.width;
    left = std::max(left, plotLeft);
    std::size_t best = 0;
    double bestOverlap = -1.0;
    for (std::size_t row = 0; row < taken.size(); ++row) {
      const double amount = overlap(left, left + label.width, taken[row]);
      // The -1 makes row 0 the first candidate; the strict comparison keeps the earlier row on a
      // tie.
      if (bestOverlap < 0.0 || amount < bestOverlap) {
        best = row;
        bestOverlap = amount;
      }
      if (amount == 0.0) break;
    }
    taken[best].emplace_back(left, left + label.width);
    placed[i] = {left, static_cast<int>(best)};
  }
  return placed;
}
