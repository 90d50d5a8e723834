// Order statistics by buckets rather than one long selection: the top bits
// of each value's order key (dose_order.h) name its bucket, a count of every
// bucket tells which few buckets hold the ranks asked for, and only those
// buckets' values are gathered and selected. One rule for a whole run's row
// on several threads (ranks_on_threads.h) and for each realization's column
// on the thread that takes it. The values found are those a sort in the
// total order (-0 before +0) puts at the ranks. Nothing here fails but
// memory (std::bad_alloc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dose/dose_order.h"

// 2^16 buckets (sign, exponent and seven bits of the significand) put about
// a hundredth of an octave of doses in each, so the buckets of nine ranks
// hold a small part of the values on any spread of doses a particle file has.
inline constexpr int rankBucketBits = 16;
inline constexpr std::size_t rankBucketCount = std::size_t{1} << rankBucketBits;
inline constexpr int rankBucketShift = 32 - rankBucketBits;
// The gathered buckets may hold at most this part of the values; beyond it
// (values nearly all equal) a copy of them all is selected instead.
inline constexpr std::size_t gatheredShare = 4;

inline std::size_t rankBucketOf(float value) { return unsignedOrderKey(value) >> rankBucketShift; }

// Where ascending ranks fall among the buckets: one slot for each bucket
// that holds a rank, the slots' values gathered one after the other.
struct RankSlots {
  std::vector<std::size_t> buckets;     // ascending
  std::vector<std::size_t> sizes;       // the values in each slot's bucket
  std::vector<std::size_t> starts;      // of each slot among the gathered values
  std::vector<std::size_t> rankBegin;   // each slot's first rank; then the ranks' count
  std::vector<std::size_t> rankInSlot;  // each rank counted from its slot's first value, from 1
  std::vector<std::size_t> rankSlot;    // the slot of each rank
  std::size_t gathered = 0;             // the values of all slots
};

// Fills `slots` (reusing its memory) for the ranks[0..rankCount), ascending
// and each in 1..(the values counted), from countOf(bucket), the count of
// each bucket from `firstBucket` on; every value lies in a bucket from there
// to the last rank's.
template <typename CountOf>
void placeRanks(const std::size_t* ranks, std::size_t rankCount, std::size_t firstBucket,
                CountOf countOf, RankSlots& slots) {
  slots.buckets.clear();
  slots.sizes.clear();
  slots.starts.clear();
  slots.rankBegin.clear();
  slots.rankInSlot.clear();
  slots.rankSlot.clear();
  slots.gathered = 0;
  std::size_t below = 0;
  for (std::size_t bucket = firstBucket, next = 0; next < rankCount; ++bucket) {
    const std::size_t size = countOf(bucket);
    if (ranks[next] <= below + size) {
      slots.buckets.push_back(bucket);
      slots.sizes.push_back(size);
      slots.starts.push_back(slots.gathered);
      slots.rankBegin.push_back(next);
      slots.gathered += size;
      for (; next < rankCount && ranks[next] <= below + size; ++next) {
        slots.rankInSlot.push_back(ranks[next] - below);
        slots.rankSlot.push_back(slots.buckets.size() - 1);
      }
    }
    below += size;
  }
  slots.rankBegin.push_back(rankCount);
}

// Selects the ranks of slot `slot` inside its values, gathered[starts[slot]
// .. + sizes[slot]).
void selectInSlot(float* gathered, const RankSlots& slots, std::size_t slot);

// The value at the i-th rank once its slot is selected.
inline float valueAtRank(const float* gathered, const RankSlots& slots, std::size_t i) {
  return gathered[slots.starts[slots.rankSlot[i]] + slots.rankInSlot[i] - 1];
}

// One thread's memory for the columns it takes, kept from column to column
// so that a column allocates nothing once the longest has been seen.
struct ColumnRankScratch {
  std::vector<uint32_t> buckets;  // a count or a slot mark per bucket; all 0 between columns
  RankSlots slots;
  std::vector<std::size_t> cursors;  // where each slot's next value goes
  std::vector<float> values;         // the gathered values, or a copy of the column
};

// found[i] = the value a sort of values[0..n), n >= 1, finite, puts at
// ranks[i], for ranks[0..rankCount) ascending in 1..n. The values are only
// read. Where the buckets of the ranks would hold more than a
// 1 / gatheredShare of the column, a copy of it all is selected instead.
void columnValuesAtRanks(const float* values, std::size_t n, const std::size_t* ranks,
                         std::size_t rankCount, ColumnRankScratch& scratch, float* found);
