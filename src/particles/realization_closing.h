// The record at the reference position that closes a realization, one rule
// wherever records are read (record by record, and over a parallel read's
// ranges in its prefix and as it places their doses): read into slot j of
// realization r, the slot after the realization's last particle, it closes
// r with j - 1 particles, r having needed j slots, and becomes slot 1 of
// r + 1, where the next record fills slot 2.
#pragma once

#include <algorithm>
#include <cstdint>

#include "particles/dose_table.h"

// The counters alone; returns the count of the realization closed.
inline int32_t closeRealization(int32_t& realization, int32_t& slot, int32_t& neededSlots) {
  const int32_t count = slot - 1;
  neededSlots = std::max(neededSlots, slot);
  ++realization;
  slot = 2;
  return count;
}

// In the table too: the count stored, and the closing record's dose (that
// of its slot, or of scratch where the table ends before it) copied into
// slot 1 of the next realization, wherever the table holds it; and its
// weight and residence time, where the table holds them.
inline int32_t closeRealization(DoseTable& table, int32_t& realization, int32_t& slot,
                                int32_t& neededSlots, float dose, float weight = 1.0f,
                                float time = 0.0f) {
  if (realization <= table.realizationSlots) countOf(table, realization) = slot - 1;
  const int32_t count = closeRealization(realization, slot, neededSlots);
  if (realization <= table.realizationSlots && table.particleSlots >= 1) {
    doseAt(table, 1, realization) = dose;
    if (table.weights != nullptr) table.weights[slotIndex(table, 1, realization)] = weight;
    if (table.times != nullptr) table.times[slotIndex(table, 1, realization)] = time;
  }
  return count;
}
