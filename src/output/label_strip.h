// Labels of vertical lines (the mean REDs, the mean doses) in one row of a
// strip beside the plot, each joined to its line by a leader, so that no
// label covers the data. The labels keep the order of their lines, never
// overlap and sit as near their lines as the others let them: labels that
// would overlap are pushed apart as one group centred on their lines. When
// they cannot all fit side by side, none is placed and the caller says so
// another way. Nothing here fails.
#pragma once

#include <optional>
#include <vector>

struct LineLabel {
  double x = 0.0;      // the line
  double width = 0.0;  // the label's box
};

inline constexpr double labelSpacing = 6.0;  // between two labels in the strip

// The left end of each label's box, in the order of `labels`, all within
// left..right, or nothing when they do not fit there.
std::optional<std::vector<double>> packLabels(const std::vector<LineLabel>& labels, double left,
                                              double right);
