#include "particles/parallel/range_place.h"

#include <algorithm>
#include <cstddef>

#include "base/os.h"
#include "particles/column_split.h"
#include "particles/realization_closing.h"

namespace {

// Before the doses are placed, the slots they will fill are known: those of
// every realization up to its count. Where they cover whole huge pages
// (a realization's column of 2 MiB or more, or columns filled nearly to
// their capacity one after the other), those pages are asked for as huge
// ones, whose first touch costs far less. The empty slots between two
// columns are bridged only where they are at most a fillGap-th of a column,
// so the table costs at most that much more memory than its filled slots,
// however generous the capacities.
constexpr std::size_t fillGap = 32;

}  // namespace

void adviseFilledSlots(DoseTable& table, const RangePrefix& prefix) {
  const int32_t last = std::min(prefix.realization, table.realizationSlots);
  const auto countOfRealization = [&](int32_t r) -> int64_t {
    const int64_t count = static_cast<std::size_t>(r) <= prefix.closedCounts.size()
                              ? prefix.closedCounts[static_cast<std::size_t>(r - 1)]
                              : prefix.slot - 1;
    return std::min<int64_t>(count, table.particleSlots);
  };
  const auto advise = [&](char* base, std::size_t slotBytes) {
    const std::size_t column = static_cast<std::size_t>(table.particleSlots) * slotBytes;
    std::size_t runStart = 0;
    std::size_t runEnd = 0;
    for (int32_t r = 1; r <= last; ++r) {
      const int64_t count = countOfRealization(r);
      if (count <= 0) continue;
      const std::size_t start = static_cast<std::size_t>(r - 1) * column;
      const std::size_t end = start + static_cast<std::size_t>(count) * slotBytes;
      if (start - runEnd > column / fillGap || runEnd == runStart) {
        if (runEnd > runStart) os::adviseHugePages(base + runStart, runEnd - runStart);
        runStart = start;
      }
      runEnd = end;
    }
    if (runEnd > runStart) os::adviseHugePages(base + runStart, runEnd - runStart);
  };
  advise(reinterpret_cast<char*>(table.doses), sizeof(float));
  if (table.weights != nullptr) advise(reinterpret_cast<char*>(table.weights), sizeof(float));
  if (table.times != nullptr) advise(reinterpret_cast<char*>(table.times), sizeof(float));
}

void placeRange(RangeScan& scan, const RangeStart& start, int32_t closeEvery, DoseTable& table) {
  int32_t r = start.realization;
  int32_t j = start.slot;
  int32_t neededSlots = 0;  // the prefix has them
  const int32_t full = closingSlot(closeEvery);
  std::size_t closing = 0;
  for (std::size_t record = 0; record < scan.doses.size(); ++record) {
    const float dose = scan.doses[record];
    const float weight = scan.weights.empty() ? 1.0f : scan.weights[record];
    const float time = scan.times.empty() ? 0.0f : scan.times[record];
    if (j <= table.particleSlots && r <= table.realizationSlots) {
      const std::size_t slot = slotIndex(table, j, r);
      table.doses[slot] = dose;
      if (table.weights != nullptr) table.weights[slot] = weight;
      if (table.times != nullptr) table.times[slot] = time;
    }
    if (closeEvery > 0 ? j == full
                       : closing < scan.closings.size() &&
                             scan.closings[closing] == static_cast<int64_t>(record)) {
      ++closing;
      closeRealization(table, r, j, neededSlots, dose, weight, time);
    } else {
      ++j;
    }
  }
  scan.doses = {};
  scan.weights = {};
  scan.times = {};
}
