// A column's buckets are counted in one array per thread that is left all
// 0 after each column: only the buckets between the column's smallest and
// largest key are touched and cleared again, so a column of a few thousand
// doses does not pay for clearing 2^16 counts. The same array then marks the
// buckets to gather (slot + 1), so the gathering pass reads one small table.
#include "dose/rank_buckets.h"

#include <algorithm>
#include <cassert>

#include "dose/dose_distribution.h"

void selectInSlot(float* gathered, const RankSlots& slots, std::size_t slot) {
  const std::size_t* const rankInSlot = slots.rankInSlot.data();
  selectRanks(gathered + slots.starts[slot], slots.sizes[slot], rankInSlot + slots.rankBegin[slot],
              rankInSlot + slots.rankBegin[slot + 1]);
}

void columnValuesAtRanks(const float* values, std::size_t n, const std::size_t* ranks,
                         std::size_t rankCount, ColumnRankScratch& scratch, float* found) {
  assert(n >= 1);
  if (scratch.buckets.empty()) scratch.buckets.assign(rankBucketCount, 0);
  uint32_t* const buckets = scratch.buckets.data();
  // Performance-critical: one pass over the column, as short as a copy.
  uint32_t lowest = unsignedOrderKey(values[0]);
  uint32_t highest = lowest;
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t key = unsignedOrderKey(values[i]);
    ++buckets[key >> rankBucketShift];
    lowest = std::min(lowest, key);
    highest = std::max(highest, key);
  }
  const std::size_t first = lowest >> rankBucketShift;
  const std::size_t last = highest >> rankBucketShift;
  RankSlots& slots = scratch.slots;
  placeRanks(
      ranks, rankCount, first, [buckets](std::size_t bucket) { return buckets[bucket]; }, slots);
  std::fill(buckets + first, buckets + last + 1, 0u);

  std::vector<float>& gathered = scratch.values;
  if (slots.gathered > n / gatheredShare) {
    // Nearly equal values: the ranks' buckets are most of the column.
    gathered.assign(values, values + n);
    selectRanks(gathered.data(), n, ranks, ranks + rankCount);
    for (std::size_t i = 0; i < rankCount; ++i) found[i] = gathered[ranks[i] - 1];
    return;
  }
  const std::size_t slotCount = slots.buckets.size();
  scratch.cursors.assign(slots.starts.begin(), slots.starts.end());
  for (std::size_t slot = 0; slot < slotCount; ++slot)
    buckets[slots.buckets[slot]] = static_cast<uint32_t>(slot + 1);
  if (gathered.size() < slots.gathered) gathered.resize(slots.gathered);
  float* const into = gathered.data();
  std::size_t* const cursors = scratch.cursors.data();
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t mark = buckets[rankBucketOf(values[i])];
    if (mark != 0) into[cursors[mark - 1]++] = values[i];
  }
  for (std::size_t slot = 0; slot < slotCount; ++slot) {
    buckets[slots.buckets[slot]] = 0;
    selectInSlot(into, slots, slot);
  }
  for (std::size_t i = 0; i < rankCount; ++i) found[i] = valueAtRank(into, slots, i);
}
