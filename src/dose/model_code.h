// The dose-response model a run's settings select, and the unit its RED is
// in. The code is read as an integer and never checked, so a ModelCode holds
// any 32-bit value: codes other than the two models are kept as read (the
// summary table shows them), and the run meets their consequence when its
// first realization is evaluated (realization_result.h).
#pragma once

#include <cstdint>
#include <optional>

#include "dose/dose_unit.h"

enum class ModelCode : int32_t {
  Quadratic = 1,  // coefficients for doses in mJ/cm^2
  Linear = 2,     // coefficients for doses in J/m^2
};

// The unit of the REDs under `code`: mJ/cm^2 for the quadratic model, J/m^2
// for the linear one, none for any other code.
inline std::optional<DoseUnit> redUnitOf(ModelCode code) {
  switch (code) {
    case ModelCode::Quadratic: return DoseUnit::MilliJoulePerSquareCentimetre;
    case ModelCode::Linear: return DoseUnit::JoulePerSquareMetre;
  }
  return std::nullopt;
}
