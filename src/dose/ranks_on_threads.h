// The values at given ranks of one large array, found on several threads:
// the buckets of rank_buckets.h are counted per thread (counts are integers,
// so adding them is exact), the counts tell which few buckets hold the
// ranks, only those buckets' values are gathered, and a selection runs
// inside each of them on its own thread. The result is the very value a sort would put
// at each rank, in the total order of dose_distribution.h (-0 before +0).
#pragma once

#include <cstddef>
#include <vector>

#include "dose/dose_columns.h"

// The doses a sort of `doses` would put at each 1-based rank of `ranks`
// (ascending, each in 1..doses.size()), one per rank; the doses must be
// finite. The doses are only read. Where the buckets of the ranks would hold
// more than a quarter of them (doses nearly all equal), all of them are
// copied and selected in place on one thread instead, so the copy never
// needs more memory than one of every dose. Raises std::bad_alloc only.
std::vector<float> valuesAtRanks(const DoseSequence& doses, const std::vector<std::size_t>& ranks,
                                 int threads);
