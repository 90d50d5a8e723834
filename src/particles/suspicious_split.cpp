/*
 * Two passes over the table's counts: the first finds the largest realization, the second goes
 * through them in order and words a warning for each that is too small beside it.
 */
#include "particles/suspicious_split.h"

#include <algorithm>
#include <string>

namespace {

constexpr int namedSuspiciousRealizations = 5;

std::string counted(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

Warnings suspiciousSplitWarnings(const DoseTable& table) {
  Warnings warnings;
  const int32_t n = table.realizations;
  if (n < 2) return warnings;
  int32_t largest = 0;
  for (int32_t r = 1; r <= n; ++r) largest = std::max(largest, countOf(table, r));
  int64_t suspicious = 0;
  for (int32_t r = 1; r <= n; ++r) {
    const int32_t count = countOf(table, r);
    // The product is taken in 64 bits, as ten times an int32_t count could overflow. Exactly a
    // tenth still passes: with a largest of 1000, a count of 100 is skipped and 99 is warned of.
    if (10 * int64_t{count} >= largest) continue;
    // Counting goes on past the named ones, so that 8 suspicious realizations give five warnings
    // and one of 3 more.
    if (++suspicious <= namedSuspiciousRealizations)
      warnings.push_back({"realization " + std::to_string(r) + " holds " +
                              counted(count, "particle", "particles") +
                              ", under a tenth of the largest " + std::to_string(largest) +
                              ": the reference position may recur inside a realization",
                          "", 0});
  }
  if (suspicious > namedSuspiciousRealizations)
    warnings.push_back({counted(suspicious - namedSuspiciousRealizations, "more realization holds",
                                "more realizations hold") +
                            " under a tenth of the largest " + std::to_string(largest),
                        "", 0});
  return warnings;
}
