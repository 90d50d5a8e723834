// The report's number field, formatExponent(x, 12, 4), over values like the
// ones it renders: doses, REDs and log inactivations over many decades, with
// both signs, and a few that round up to the next power of ten.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "output/field_formatter.h"

namespace {

std::vector<float> variedValues() {
  std::mt19937_64 engine(1);
  std::vector<float> values;
  values.reserve(4096);
  for (int i = 0; i < 4096; ++i) {
    // a significand in [1, 10) and an exponent from -12 to 12
    const double significand = 1.0 + 9.0 * static_cast<double>(engine() >> 11) * 0x1.0p-53;
    const int exponent = static_cast<int>(engine() % 25) - 12;
    double value = significand;
    for (int k = 0; k < exponent; ++k) value *= 10.0;
    for (int k = 0; k > exponent; --k) value /= 10.0;
    if (i % 7 == 0) value = -value;
    if (i % 97 == 0) value = 9.99996;  // rounds to 1.0000E+01
    values.push_back(static_cast<float>(value));
  }
  return values;
}

void formatExponentField(benchmark::State& state) {
  const std::vector<float> values = variedValues();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string field = formatExponent(values[i], 12, 4);
    benchmark::DoNotOptimize(field.data());
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

}  // namespace

BENCHMARK(formatExponentField);
