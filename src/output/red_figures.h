// The figures of a completed run as a batch shows them, in its line per run
// and in the summary table: the realizations' particle counts and the RED
// figures that the report prints, in their single-precision values.
#pragma once

#include <cstdint>
#include <optional>

#include "dose/model_code.h"
#include "dose/statistics.h"

struct RedFigures {
  int32_t realizations = 0;
  int64_t particles = 0;  // over all realizations
  int32_t minParticles = 0;
  int32_t maxParticles = 0;
  float firstRed = 0.0f;              // realization 1's: the RED of a run of one realization
  std::optional<RunSummary> summary;  // with two or more realizations
};

// The run's RED: the mean of its realizations', or its one realization's.
inline float meanRedOf(const RedFigures& figures) {
  return meanRedOf(figures.summary, &figures.firstRed);
}

// The unit of the REDs under the model as a batch writes it: "mJ/cm^2",
// "J/m^2", or "" for a code that is no model.
inline const char* redUnitText(ModelCode modelCode) {
  const std::optional<DoseUnit> unit = redUnitOf(modelCode);
  if (!unit) return "";
  return *unit == DoseUnit::MilliJoulePerSquareCentimetre ? "mJ/cm^2" : "J/m^2";
}
