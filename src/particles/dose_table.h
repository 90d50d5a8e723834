// The doses of every particle record by slot j and realization r (both from
// 1), with each realization's count. The column of a realization is
// contiguous, so a realization is evaluated from one run of memory and a
// column costs memory only as far as its records fill it. A record's name is
// read (it must be a text the record may hold) but not kept: no output
// shows it, and keeping it would cost thirty bytes a record against the
// dose's four.
#pragma once

#include <cstddef>
#include <cstdint>

#include "particles/record_format.h"

struct DoseTable {
  int32_t particleSlots = 0;     // max(0, particle capacity)
  int32_t realizationSlots = 0;  // max(0, realization capacity)
  float* doses = nullptr;        // particleSlots * realizationSlots, in J/m^2
  int32_t* counts = nullptr;     // realizationSlots
  // Each particle's weight, slot by slot as the doses; nullptr when every
  // particle weighs 1 (the file is read without a weight column).
  float* weights = nullptr;
  // Each particle's residence time where the file is read with a time
  // column (column_reader.h); nullptr otherwise.
  float* times = nullptr;
  int32_t realizations = 0;  // n, once the particle file has been read
};

// Whether a value read as a dose can be one: a dose is never negative, and
// NaN or an infinity would stand for none. -0.0 is a dose of 0.
inline bool isDose(float value) { return value >= 0.0f && value <= 3.40282347e+38f; }

inline std::size_t slotIndex(const DoseTable& table, int32_t slot, int32_t realization) {
  return static_cast<std::size_t>(realization - 1) * static_cast<std::size_t>(table.particleSlots) +
         static_cast<std::size_t>(slot - 1);
}

inline float& doseAt(DoseTable& table, int32_t slot, int32_t realization) {
  return table.doses[slotIndex(table, slot, realization)];
}
inline float doseAt(const DoseTable& table, int32_t slot, int32_t realization) {
  return table.doses[slotIndex(table, slot, realization)];
}
// The doses of realization r, slots 1 to count(r) in file order.
inline const float* dosesOf(const DoseTable& table, int32_t realization) {
  return table.doses + slotIndex(table, 1, realization);
}
// The weights of realization r, or nullptr when every particle weighs 1.
inline const float* weightsOf(const DoseTable& table, int32_t realization) {
  return table.weights != nullptr ? table.weights + slotIndex(table, 1, realization) : nullptr;
}
// The residence times of realization r, or nullptr when none were read.
inline const float* timesOf(const DoseTable& table, int32_t realization) {
  return table.times != nullptr ? table.times + slotIndex(table, 1, realization) : nullptr;
}
inline int32_t& countOf(DoseTable& table, int32_t realization) {
  return table.counts[realization - 1];
}
inline int32_t countOf(const DoseTable& table, int32_t realization) {
  return table.counts[realization - 1];
}
