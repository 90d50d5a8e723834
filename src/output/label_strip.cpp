#include "output/label_strip.h"

#include <algorithm>
#include <numeric>

namespace {

// Neighbouring labels, first..last in the order of their lines, packed
// `labelSpacing` apart from `left`.
struct Group {
  std::size_t first = 0;
  std::size_t last = 0;
  double wanted = 0.0;  // the sum of each member's wanted left, less its offset in the group
  double width = 0.0;
  double left = 0.0;
};

}  // namespace

std::optional<std::vector<double>> packLabels(const std::vector<LineLabel>& labels, double left,
                                              double right) {
  std::vector<std::size_t> order(labels.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return labels[a].x < labels[b].x; });
  double total = 0.0;
  for (const LineLabel& label : labels) total += label.width;
  if (!labels.empty() &&
      total + labelSpacing * static_cast<double>(labels.size() - 1) > right - left)
    return std::nullopt;

  // Each group sits where its members want it on average, within the strip;
  // two groups that overlap become one, until none do.
  const auto place = [&](Group& group) {
    const auto members = static_cast<double>(group.last - group.first + 1);
    group.left = std::clamp(group.wanted / members, left, right - group.width);
  };
  std::vector<Group> groups;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const LineLabel& label = labels[order[k]];
    Group group{k, k, label.x - label.width / 2.0, label.width, 0.0};
    place(group);
    groups.push_back(group);
    while (groups.size() > 1) {
      Group& before = groups[groups.size() - 2];
      const Group& after = groups.back();
      if (before.left + before.width + labelSpacing <= after.left) break;
      // The later members' wanted lefts move back by the width they now
      // follow in the group.
      const double shift = before.width + labelSpacing;
      before.wanted += after.wanted - shift * static_cast<double>(after.last - after.first + 1);
      before.width += labelSpacing + after.width;
      before.last = after.last;
      place(before);
      groups.pop_back();
    }
  }
  std::vector<double> lefts(labels.size());
  for (const Group& group : groups) {
    double at = group.left;
    for (std::size_t k = group.first; k <= group.last; ++k) {
      lefts[order[k]] = at;
      at += labels[order[k]].width + labelSpacing;
    }
  }
  return lefts;
}
