// The bootstrap of a run's mean RED: each realization's particles drawn
// again with replacement, as many as it has, and the run's mean RED formed
// from the draws as the report forms it from the particles, many times over.
// The spread of those means is the particles' own sampling error, a check
// on the delta method (convergence.h) that assumes nothing of its shape.
//
// The draws come from a counter-based generator (counter_random.h), one
// stream of the seed for each realization r and replicate j, its i-th
// number for the i-th draw: a replicate's draws depend on the seed, the
// realization and the replicate alone, so the figures are the same bits at
// every thread count and on every processor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dose/dose_columns.h"
#include "dose/dose_unit.h"
#include "dose/model_code.h"

struct BootstrapInterval {
  int32_t replicates = 0;
  uint64_t seed = 0;
  // The nearest-rank 2.5th and 97.5th percentiles of the replicates' mean
  // REDs: the 95% percentile interval, in the model's unit.
  float low = 0.0f;
  float high = 0.0f;
  // The standard deviation of the replicates' mean REDs (n - 1 in the
  // denominator): the standard error the delta method estimates.
  float standardError = 0.0f;
};

inline constexpr int32_t mostBootstrapReplicates = 1000000;

// The interval of `replicates` (1 to mostBootstrapReplicates) resamplings
// of the columns (realization 1 first, each with at least one particle)
// under one of the two models, on up to `threads` threads. A draw whose
// surviving fractions sum to 0 has an infinite RED, and a weighted draw
// whose weights sum to 0 none (NaN, ranked above every number): neither
// stops anything. Needs 4 bytes a particle for the surviving fractions,
// and 4 bytes a realization a replicate for their REDs, while it works
// (std::bad_alloc). The doses are in `stored`.
BootstrapInterval bootstrapMeanRed(const DoseColumn* columns, std::size_t count,
                                   ModelCode modelCode, float a, float b, int32_t replicates,
                                   uint64_t seed, int threads,
                                   DoseUnit stored = DoseUnit::JoulePerSquareMetre);
