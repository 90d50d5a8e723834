// Why buckets: a selection over all of a run's particles is one long chain
// of partitions that no thread can share; counting is a pass that any
// number of threads can share and add up exactly. 2^16 buckets (sign,
// exponent and seven bits of the significand) put about a hundredth of an
// octave of doses in each, so the buckets of nine ranks hold a small part of
// the values on any spread of doses a particle file has.
#include "dose/ranks_on_threads.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "base/worker_threads.h"
#include "dose/dose_distribution.h"
#include "dose/dose_order.h"

namespace {

constexpr int bucketBits = 16;
constexpr std::size_t bucketCount = std::size_t{1} << bucketBits;
constexpr int bucketShift = 32 - bucketBits;
// The gathered buckets may hold at most this part of the values.
constexpr std::size_t gatheredShare = 4;
constexpr uint16_t noSlot = 0xffff;

inline std::size_t bucketOf(float value) { return unsignedOrderKey(value) >> bucketShift; }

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
  const auto chunks = static_cast<std::size_t>(std::max(threads, 1));
  if (chunks < 2 || ranks.empty()) return selectedInCopy(doses, ranks);
  const auto chunkBegin = [&](std::size_t chunk) { return doses.stretchBegin(chunk, chunks); };

  // Each chunk's count of every bucket, in 32 bits: no table holds 2^32
  // doses (it would be over 4 GiB, which the tables refuse).
  std::vector<uint32_t> counts(chunks * bucketCount, 0);
  runTasks(threads, chunks, [&](std::size_t chunk, int) {
    uint32_t* const own = counts.data() + chunk * bucketCount;
    doses.forEach(chunkBegin(chunk), chunkBegin(chunk + 1),
                  [own](float dose) { ++own[bucketOf(dose)]; });
  });

  // The bucket of every rank and the values below that bucket.
  std::vector<std::size_t> rankBucket(ranks.size());
  std::vector<std::size_t> rankBelow(ranks.size());
  std::vector<std::size_t> slotBuckets;  // the buckets to gather, ascending
  std::vector<std::size_t> slotSizes;
  std::size_t below = 0;
  for (std::size_t bucket = 0, next = 0; bucket < bucketCount && next < ranks.size(); ++bucket) {
    std::size_t size = 0;
    for (std::size_t chunk = 0; chunk < chunks; ++chunk)
      size += counts[chunk * bucketCount + bucket];
    for (; next < ranks.size() && ranks[next] <= below + size; ++next) {
      rankBucket[next] = bucket;
      rankBelow[next] = below;
      if (slotBuckets.empty() || slotBuckets.back() != bucket) {
        slotBuckets.push_back(bucket);
        slotSizes.push_back(size);
      }
    }
    below += size;
  }
  std::size_t gathered = 0;
  for (const std::size_t size : slotSizes) gathered += size;
  if (gathered > n / gatheredShare) return selectedInCopy(doses, ranks);

  // Where each chunk puts its values of each gathered bucket.
  std::vector<uint16_t> slotOf(bucketCount, noSlot);
  std::vector<std::size_t> slotStart(slotBuckets.size());
  std::vector<std::size_t> place(chunks * slotBuckets.size());
  for (std::size_t slot = 0, start = 0; slot < slotBuckets.size(); ++slot) {
    slotOf[slotBuckets[slot]] = static_cast<uint16_t>(slot);
    slotStart[slot] = start;
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
      place[chunk * slotBuckets.size() + slot] = start;
      start += counts[chunk * bucketCount + slotBuckets[slot]];
    }
  }
  std::vector<float> gatheredValues(gathered);
  runTasks(threads, chunks, [&](std::size_t chunk, int) {
    std::size_t* const own = place.data() + chunk * slotBuckets.size();
    doses.forEach(chunkBegin(chunk), chunkBegin(chunk + 1), [&](float dose) {
      const uint16_t slot = slotOf[bucketOf(dose)];
      if (slot != noSlot) gatheredValues[own[slot]++] = dose;
    });
  });

  // Each bucket's ranks, counted from its own first value, selected in it.
  std::vector<std::vector<std::size_t>> slotRanks(slotBuckets.size());
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    const std::size_t slot = slotOf[rankBucket[i]];
    slotRanks[slot].push_back(ranks[i] - rankBelow[i]);
  }
  runTasks(threads, slotBuckets.size(), [&](std::size_t slot, int) {
    selectRanks(gatheredValues.data() + slotStart[slot], slotSizes[slot], slotRanks[slot]);
  });
  std::vector<float> found;
  found.reserve(ranks.size());
  for (std::size_t i = 0; i < ranks.size(); ++i)
    found.push_back(gatheredValues[slotStart[slotOf[rankBucket[i]]] + ranks[i] - rankBelow[i] - 1]);
  return found;
}
