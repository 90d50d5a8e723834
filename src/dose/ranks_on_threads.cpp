// Why buckets: a selection over all of a run's particles is one long chain
// of partitions that no thread can share; counting is a pass that any
// number of threads can share and add up exactly (rank_buckets.h has the
// buckets' rule). On one thread the count and the gathering are still two
// short passes where a selection in a copy of everything would be several.
#include "dose/ranks_on_threads.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>

#include "base/worker_threads.h"
#include "dose/dose_distribution.h"
#include "dose/rank_buckets.h"

namespace {

constexpr uint16_t noSlot = 0xffff;

// The values at the ranks, by selection in a copy of them all.
std::vector<float> selectedInCopy(const DoseSequence& doses,
                                  const std::vector<std::size_t>& ranks) {
  std::vector<float> values;
  values.reserve(doses.size());
  doses.forEach(0, doses.size(), [&](float dose) { values.push_back(dose); });
  selectRanks(values.data(), values.size(), ranks);
  std::vector<float> found;
  found.reserve(ranks.size());
  for (const std::size_t rank : ranks) found.push_back(values[rank - 1]);
  return found;
}

}  // namespace

std::vector<float> valuesAtRanks(const DoseSequence& doses, const std::vector<std::size_t>& ranks,
                                 int threads) {
  const std::size_t n = doses.size();
  assert(std::is_sorted(ranks.begin(), ranks.end()));
  assert(ranks.empty() || (ranks.front() >= 1 && ranks.back() <= n));
  // A slot a rank at most: the slots' numbers must stay below noSlot.
  if (ranks.empty() || ranks.size() >= noSlot) return selectedInCopy(doses, ranks);
  const auto chunks = static_cast<std::size_t>(std::max(threads, 1));
  const auto chunkBegin = [&](std::size_t chunk) { return doses.stretchBegin(chunk, chunks); };

  // Each chunk's count of every bucket, in 32 bits: no table holds 2^32
  // doses (it would be over 4 GiB, which the tables refuse). Each chunk
  // clears its own counts, on its own thread: a megabyte or more of them.
  const std::unique_ptr<uint32_t[]> counts(new uint32_t[chunks * rankBucketCount]);
  runTasks(threads, chunks, [&](std::size_t chunk, int) {
    uint32_t* const own = counts.get() + chunk * rankBucketCount;
    std::fill(own, own + rankBucketCount, 0u);
    doses.forEach(chunkBegin(chunk), chunkBegin(chunk + 1),
                  [own](float dose) { ++own[rankBucketOf(dose)]; });
  });
  // The chunks' counts added bucket by bucket, a chunk at a time: a loop of
  // a fixed length the compiler turns into vector additions, where adding
  // each bucket's counts across the chunks would read them a line from each
  // chunk at a time.
  std::vector<uint32_t> totals(counts.get(), counts.get() + rankBucketCount);
  for (std::size_t chunk = 1; chunk < chunks; ++chunk) {
    const uint32_t* const own = counts.get() + chunk * rankBucketCount;
    for (std::size_t bucket = 0; bucket < rankBucketCount; ++bucket) totals[bucket] += own[bucket];
  }
  RankSlots slots;
  placeRanks(
      ranks.data(), ranks.size(), 0, [&](std::size_t bucket) { return totals[bucket]; }, slots);
  if (slots.gathered > n / gatheredShare) return selectedInCopy(doses, ranks);

  // Where each chunk puts its values of each gathered bucket.
  const std::size_t slotCount = slots.buckets.size();
  std::vector<uint16_t> slotOf(rankBucketCount, noSlot);
  std::vector<std::size_t> place(chunks * slotCount);
  for (std::size_t slot = 0; slot < slotCount; ++slot) {
    slotOf[slots.buckets[slot]] = static_cast<uint16_t>(slot);
    std::size_t start = slots.starts[slot];
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
      place[chunk * slotCount + slot] = start;
      start += counts[chunk * rankBucketCount + slots.buckets[slot]];
    }
  }
  std::vector<float> gathered(slots.gathered);
  runTasks(threads, chunks, [&](std::size_t chunk, int) {
    std::size_t* const own = place.data() + chunk * slotCount;
    doses.forEach(chunkBegin(chunk), chunkBegin(chunk + 1), [&](float dose) {
      const uint16_t slot = slotOf[rankBucketOf(dose)];
      if (slot != noSlot) gathered[own[slot]++] = dose;
    });
  });

  runTasks(threads, slotCount,
           [&](std::size_t slot, int) { selectInSlot(gathered.data(), slots, slot); });
  std::vector<float> found;
  found.reserve(ranks.size());
  for (std::size_t i = 0; i < ranks.size(); ++i)
    found.push_back(valueAtRank(gathered.data(), slots, i));
  return found;
}
