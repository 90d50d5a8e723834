// Labels of vertical lines (the mean REDs, the mean doses) staggered in rows,
// so that lines close together keep labels that can be read: each label
// goes beside its line, after it or, where the plot ends first, before it,
// in the first row where it overlaps no label already placed. Nothing here
// fails.
#pragma once

#include <vector>

struct LineLabel {
  double x = 0.0;      // the line
  double width = 0.0;  // the label's text
};

struct PlacedLabel {
  double left = 0.0;  // the text's left end
  int row = 0;        // 0 nearest the panel's edge
};

// Labels are placed in the order of their lines from left to right; when
// every one of `rows` rows is taken, the row where the label overlaps least.
// The result is in the order of `labels`.
std::vector<PlacedLabel> staggerLabels(const std::vector<LineLabel>& labels, double plotLeft,
                                       double plotRight, int rows);
