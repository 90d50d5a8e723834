// The scalar sums and the choice of path; the 256-bit sums are in
// bootstrap_sums_avx2.cpp.
#include "dose/bootstrap_sums.h"

namespace bootstrapSums {

namespace {

// The draw is a template argument, so one body serves both widths and the compiler can inline it
// into the inner loop.
template <uint32_t (*draw)(uint64_t, uint32_t, uint32_t)>
Sums sumsOf(const Keys& keys, const Realization& realization) {
  Sums sums{};
  uint64_t key[group];
  for (std::size_t j = 0; j < group; ++j) key[j] = keyOf(keys, j);
  const uint32_t n = realization.count;
  // Without weights only fractions is filled and the other two sums stay 0; with weights it is the
  // reverse, so a caller must read the sums that match its realization.
  if (realization.weights == nullptr) {
    for (uint32_t step = 0; step < n; ++step)
      for (std::size_t j = 0; j < group; ++j)
        sums.fractions[j] = sums.fractions[j] + realization.fractions[draw(key[j], step, n)];
    return sums;
  }
  for (uint32_t step = 0; step < n; ++step)
    for (std::size_t j = 0; j < group; ++j) {
      const uint32_t p = draw(key[j], step, n);
      const double weight = realization.weights[p];
      sums.weighted[j] = sums.weighted[j] + weight * static_cast<double>(realization.fractions[p]);
      sums.weights[j] = sums.weights[j] + weight;
    }
  return sums;
}

}  // namespace

Sums sumScalar(const Keys& keys, const Realization& realization) {
  return sumsOf<narrowDraw>(keys, realization);
}

Sums sumWide(const Keys& keys, const Realization& realization) {
  return sumsOf<wideDraw>(keys, realization);
}

Summing summingFor(uint32_t n, VectorLevel level) {
  // Tested before the level, so a large realization takes the 64-bit draw even with AVX2: 16777216
  // particles still go by 32 bits, 16777217 do not.
  if (n > mostFor32Bits) return sumWide;
  return level == VectorLevel::Avx2 ? sumAvx2 : sumScalar;
}

}  // namespace bootstrapSums
