// The figures of a completed run as a batch shows them, in its line per run
// and in the summary table: the realizations' particle counts and the RED
// figures that the report prints, in their single-precision values.
#pragma once

#include <cstdint>
#include <optional>

#include "dose/statistics.h"

struct RunFigures {
  int32_t realizations = 0;
  int64_t particles = 0;  // over all realizations
  int32_t minParticles = 0;
  int32_t maxParticles = 0;
  float firstRed = 0.0f;              // realization 1's: the RED of a run of one realization
  std::optional<RunSummary> summary;  // with two or more realizations
};

// The unit of the REDs under the model: "mJ/cm^2" (1), "J/m^2" (2), else "".
inline const char* redUnit(int32_t modelCode) {
  return modelCode == 1 ? "mJ/cm^2" : modelCode == 2 ? "J/m^2" : "";
}
