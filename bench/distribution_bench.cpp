// What the dose distribution adds to a run of five million particles (100
// realizations of 50000, about what a 1 GB particle file holds): the table's
// percentiles and means by selection, against one sort of the same copy as
// the baseline a selection must beat, and the histogram's counting.
// Prints time per run of all five million.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "dose/dose_distribution.h"
#include "dose/dose_histogram.h"

namespace {

constexpr int32_t realizations = 100;
constexpr int32_t particles = 50000;

const std::vector<float>& doses() {
  static const std::vector<float> values = [] {
    std::mt19937 random(42);
    std::lognormal_distribution<float> dose(5.0f, 0.5f);
    std::vector<float> all(static_cast<std::size_t>(realizations) * particles);
    for (float& d : all) d = dose(random);
    return all;
  }();
  return values;
}

std::vector<DoseColumn> columns() {
  std::vector<DoseColumn> columns;
  for (int32_t r = 0; r < realizations; ++r)
    columns.push_back({doses().data() + static_cast<std::size_t>(r) * particles, particles});
  return columns;
}

void describeRunBySelection(benchmark::State& state) {
  const std::vector<DoseColumn> table = columns();
  const auto threads = static_cast<int>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        describeRun(table, DoseUnit::MilliJoulePerSquareCentimetre, threads).back().p50);
}
BENCHMARK(describeRunBySelection)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: one copy and one sort of every column, then of them all.
void sortEveryColumnAndAll(benchmark::State& state) {
  std::vector<float> scratch;
  for (auto _ : state) {
    scratch = doses();
    for (int32_t r = 0; r < realizations; ++r)
      std::sort(scratch.begin() + static_cast<std::ptrdiff_t>(r) * particles,
                scratch.begin() + static_cast<std::ptrdiff_t>(r + 1) * particles);
    std::sort(scratch.begin(), scratch.end());
    benchmark::DoNotOptimize(scratch[scratch.size() / 2]);
  }
}
BENCHMARK(sortEveryColumnAndAll)->Unit(benchmark::kMillisecond);

void histogramOfOneFile(benchmark::State& state) {
  std::vector<float> copy = doses();
  const DoseDistribution order =
      describeDoses(copy.data(), copy.size(), DoseUnit::JoulePerSquareMetre);
  const auto threads = static_cast<int>(state.range(0));
  const DoseSequence all(columns());
  for (auto _ : state) {
    DoseHistograms histograms;
    addParticleFile(histograms, all, order, threads);
    benchmark::DoNotOptimize(histograms.linear.files[0].counts.data());
  }
}
BENCHMARK(histogramOfOneFile)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
