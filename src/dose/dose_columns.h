// A run's doses as the DoseTable holds them, a column per realization, seen
// as one sequence in file order and cut into equal stretches, one per task,
// whatever the columns' lengths: so that threads share a run of one huge
// realization as evenly as one of many small ones.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// One realization's doses in file order, as the DoseTable holds them, and
// their weights where the particles are weighted.
struct DoseColumn {
  const float* doses = nullptr;
  int32_t count = 0;               // below 1: no particles
  const float* weights = nullptr;  // finite, 0 or more; nullptr: each weighs 1
};

inline std::size_t dosesIn(const DoseColumn& column) {
  return static_cast<std::size_t>(std::max(column.count, 0));
}

class DoseSequence {
 public:
  explicit DoseSequence(std::vector<DoseColumn> columns) : columns_(std::move(columns)) {
    starts_.reserve(columns_.size() + 1);
    starts_.push_back(0);
    for (const DoseColumn& column : columns_) starts_.push_back(starts_.back() + dosesIn(column));
  }

  std::size_t size() const { return starts_.back(); }

  // The first place of stretch `stretch` of `stretches`.
  std::size_t stretchBegin(std::size_t stretch, std::size_t stretches) const {
    const std::size_t n = size();
    return n / stretches * stretch + std::min(stretch, n % stretches);
  }

  // Calls visit(dose, weight) for every place, in order, where every column
  // carries weights.
  template <typename Visit>
  void forEachWeighted(Visit&& visit) const {
    for (const DoseColumn& column : columns_)
      for (std::size_t i = 0; i < dosesIn(column); ++i) visit(column.doses[i], column.weights[i]);
  }

  // Calls visit(dose) for the places begin..end - 1, in order.
  template <typename Visit>
  void forEach(std::size_t begin, std::size_t end, Visit&& visit) const {
    auto column = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), begin) -
                                           starts_.begin() - 1);
    for (std::size_t place = begin; place < end; ++column) {
      const float* const doses = columns_[column].doses;
      const std::size_t last = std::min(end, starts_[column + 1]);
      for (std::size_t i = place - starts_[column]; place < last; ++place, ++i) visit(doses[i]);
    }
  }

 private:
  std::vector<DoseColumn> columns_;
  std::vector<std::size_t> starts_;  // of each column, then the total
};
