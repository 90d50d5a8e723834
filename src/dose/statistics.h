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

// The summary of redList[0..n) (realization r at index r - 1); nothing with
// fewer than two realizations. A non-finite RED raises the math error stop.
std::optional<RunSummary> summarizeRealizations(const float* redList, int32_t n);

// The mean RED a run's outputs show: the summary's, or with one realization
// (no summary) its RED.
inline float meanRedOf(const std::optional<RunSummary>& summary, const float* redList) {
  return summary ? summary->meanRed : redList[0];
}
