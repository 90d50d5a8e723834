#include "particles/parallel/range_place.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/os.h"
#include "particles/column_split.h"
#include "particles/realization_closing.h"

namespace {

// Before a range's doses are placed, the slots they fill are known: those
// of every realization the prefix has closed up to its count, and of the
// open one up to the prefix's slot. Where they cover whole huge pages (a
// realization's column of 2 MiB or more, or columns filled nearly to their
// capacity one after the other), those pages are asked for as huge ones,
// whose first touch costs far less. The empty slots between two columns are
// bridged only where they are at most a fillGap-th of a column, so the
// table costs at most that much more memory than its filled slots, however
// generous the capacities. Asking again for pages already asked for changes
// nothing, so each growth asks for its run from the run's start; a page
// whose first slots were placed before the run reached its end stays small.
constexpr std::size_t fillGap = 32;

void adviseRun(DoseTable& table, std::size_t start, std::size_t end) {
  if (end <= start) return;
  os::adviseHugePages(reinterpret_cast<char*>(table.doses) + start, end - start);
  if (table.weights != nullptr)
    os::adviseHugePages(reinterpret_cast<char*>(table.weights) + start, end - start);
  if (table.times != nullptr)
    os::adviseHugePages(reinterpret_cast<char*>(table.times) + start, end - start);
}

}  // namespace

void adviseFilledSlots(DoseTable& table, const RangePrefix& prefix, FilledSlotAdvice& advice) {
  const std::size_t column = static_cast<std::size_t>(table.particleSlots) * sizeof(float);
  // Takes realization r's first `count` slots into the runs: true where
  // they continue the run.
  const auto joins = [&](int32_t r, int64_t count, std::size_t& start, std::size_t& end) {
    start = static_cast<std::size_t>(r - 1) * column;
    end = start +
          static_cast<std::size_t>(std::min<int64_t>(count, table.particleSlots)) * sizeof(float);
    return advice.runEnd > advice.runStart && start - advice.runEnd <= column / fillGap;
  };
  const auto closed = static_cast<int32_t>(std::min<std::size_t>(
      prefix.closedCounts.size(), static_cast<std::size_t>(table.realizationSlots)));
  for (; advice.closed < closed; ++advice.closed) {
    const int32_t count = prefix.closedCounts[static_cast<std::size_t>(advice.closed)];
    if (count <= 0) continue;
    std::size_t start = 0;
    std::size_t end = 0;
    if (!joins(advice.closed + 1, count, start, end)) {
      adviseRun(table, advice.runStart, advice.runEnd);
      advice.runStart = start;
    }
    advice.runEnd = end;
  }
  // The open realization, as far as the prefix has filled it.
  std::size_t start = 0;
  std::size_t end = 0;
  if (prefix.realization <= table.realizationSlots && prefix.slot > 1 &&
      !joins(prefix.realization, prefix.slot - 1, start, end)) {
    adviseRun(table, advice.runStart, advice.runEnd);
    adviseRun(table, start, end);
  } else {
    adviseRun(table, advice.runStart, std::max(advice.runEnd, end));
  }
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
  // Given back here, on the placing thread, while the read goes on:
  // assigning {} would keep the memory (it assigns an empty list), and the
  // whole scan's copy would stay until the read's end.
  for (std::vector<float>* kept : {&scan.doses, &scan.weights, &scan.times})
    std::vector<float>().swap(*kept);
  std::vector<int64_t>().swap(scan.closings);
}
