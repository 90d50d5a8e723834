// The power of ten per particle, std::pow(10, x), against the C library's
// exp10, over exponents like those of real particles (surviving fractions
// from 1 down to 10^-12), and the whole evaluation of one realization.
// Prints time per call; the choice it informs is recorded in dose_response.h.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "dose/dose_response.h"
#include "dose/realization_result.h"

namespace {

std::vector<double> exponents() {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> spread(-12.0, 0.0);
  std::vector<double> values(4096);
  for (double& value : values) value = spread(random);
  return values;
}

void powerOfTenStdPow(benchmark::State& state) {
  const std::vector<double> values = exponents();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::pow(10.0, values[i]));
    i = (i + 1) & (values.size() - 1);
  }
}
BENCHMARK(powerOfTenStdPow);

void powerOfTenExp10(benchmark::State& state) {
  const std::vector<double> values = exponents();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(exp10(values[i]));
    i = (i + 1) & (values.size() - 1);
  }
}
BENCHMARK(powerOfTenExp10);

// One realization of 100000 particles under model 1; time per particle.
void evaluateRealizationModel1(benchmark::State& state) {
  const int32_t particles = 100000;
  std::vector<float> doses(particles);
  std::mt19937_64 random(7);
  std::uniform_real_distribution<float> spread(50.0f, 400.0f);
  for (float& dose : doses) dose = spread(random);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        evaluateRealization(1, doses.data(), particles, ModelCode::Quadratic, 2.0f, 0.5f));
  }
  state.SetItemsProcessed(state.iterations() * particles);
}
BENCHMARK(evaluateRealizationModel1);

}  // namespace
