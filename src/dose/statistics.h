// The statistics across realizations: mean RED, sample standard deviation,
// standard error, the two-sided 95% Student-t value and the confidence
// half-width t * se, each stored in single precision.
#pragma once

#include <cstdint>
#include <optional>

struct RunSummary {
  int32_t realizations = 0;
  float meanRed = 0.0f;
  float standardDeviation = 0.0f;
  float standardError = 0.0f;
  float tValue = 0.0f;
  float halfWidth = 0.0f;
};

// The mean of REDs as the summary forms it: each RED over n added to a
// float running mean, in order, the sum rounded after every addition.
class RunningMeanRed {
 public:
  RunningMeanRed() = default;
  explicit RunningMeanRed(int32_t n) : n_(static_cast<float>(n)) {}
  void add(float red) {
    const double quotient = static_cast<double>(red) / static_cast<double>(n_);
    mean_ = static_cast<float>(static_cast<double>(mean_) + quotient);  // stored: rounds each step
  }
  float mean() const { return mean_; }

 private:
  float n_ = 1.0f;
  float mean_ = 0.0f;
};

// The summary of redList[0..n) (realization r at index r - 1); nothing with
// fewer than two realizations. A non-finite RED raises the math error stop.
std::optional<RunSummary> summarizeRealizations(const float* redList, int32_t n);

// The mean RED a run's outputs show: the summary's, or with one realization
// (no summary) its RED.
inline float meanRedOf(const std::optional<RunSummary>& summary, const float* redList) {
  return summary ? summary->meanRed : redList[0];
}
