// Runs of realizations made up for the tests of the convergence and the
// bootstrap: doses drawn from a fixed generator (the same on every platform,
// since the doses come from its raw numbers, not from a library
// distribution) and held as the DoseTable holds them, a column each.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "dose/dose_columns.h"

struct SampledRun {
  std::vector<std::vector<float>> doses;
  std::vector<std::vector<float>> weights;  // empty: unweighted

  std::vector<DoseColumn> columns() const {
    std::vector<DoseColumn> all;
    for (std::size_t r = 0; r < doses.size(); ++r)
      all.push_back({doses[r].data(), static_cast<int32_t>(doses[r].size()),
                     weights.empty() ? nullptr : weights[r].data()});
    return all;
  }
};

// `realizations` columns of `particles` doses each, log-uniform from low to
// high (J/m^2), as a reactor's spread of doses is over orders of magnitude.
inline SampledRun logUniformRun(int32_t realizations, int32_t particles, double low, double high,
                                uint32_t seed) {
  std::mt19937_64 generator(seed);
  SampledRun run;
  for (int32_t r = 0; r < realizations; ++r) {
    std::vector<float> column;
    for (int32_t p = 0; p < particles; ++p) {
      const double u = static_cast<double>(generator() >> 11) * 0x1p-53;
      column.push_back(static_cast<float>(low * std::pow(high / low, u)));
    }
    run.doses.push_back(std::move(column));
  }
  return run;
}

// Weights from 0 to 4 in steps of 1/4, beside the doses.
inline void addWeights(SampledRun& run, uint32_t seed) {
  std::mt19937_64 generator(seed);
  for (const std::vector<float>& column : run.doses) {
    std::vector<float> weights;
    for (std::size_t p = 0; p < column.size(); ++p)
      weights.push_back(static_cast<float>(generator() % 17) / 4.0f);
    run.weights.push_back(std::move(weights));
  }
}
