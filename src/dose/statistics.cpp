// The statistics across realizations. The running mean is a float stored
// after every addition of RED_k / n, the sum of squared deviations stays in
// double, and the t-value comes from fitted quadratics in the degrees of
// freedom up to 120 and from the exact Student-t quantile beyond.
#include "dose/statistics.h"

#include <cfloat>
#include <cmath>

#include "dose/dose_response.h"
#include "dose/student_t.h"

static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must not carry excess precision");

namespace {

struct TValueRow {
  int32_t bound;  // exclusive upper bound on the degrees of freedom
  float c2;
  float c1;
  float c0;
};

// t = (df^2 * c2 - df * c1) + c0; the rows do not join, and their steps at
// df 14 and 40 are part of the table.
constexpr TValueRow tValueTable[] = {
    {4, 3.641f, 19.326f, 28.391f},   {9, 0.0239f, 0.4009f, 3.9917f},
    {14, 0.0025f, 0.0803f, 2.7818f}, {26, 0.0004f, 0.024f, 2.3968f},
    {40, 0.0002f, 0.0155f, 2.3142f}, {121, 0.000009f, 0.0019f, 2.0845f},
};

float tValue(int32_t df) {
  for (const TValueRow& row : tValueTable) {
    if (df < row.bound) {
      const double dfSquared = static_cast<double>(df * df);
      const double dff = static_cast<double>(static_cast<float>(df));
      return static_cast<float>((dfSquared * row.c2 - dff * row.c1) + row.c0);
    }
  }
  return studentT975(df);
}

}  // namespace

std::optional<RunSummary> summarizeRealizations(const float* redList, int32_t n) {
  if (n < 2) return std::nullopt;
  const float nf = static_cast<float>(n);

  RunningMeanRed running(n);
  for (int32_t k = 0; k < n; ++k) running.add(redList[k]);
  const float mean = running.mean();

  double squares = 0.0;  // never rounded to float
  for (int32_t k = 0; k < n; ++k) {
    const double deviation = static_cast<double>(redList[k]) - static_cast<double>(mean);
    squares = squares + deviation * deviation;
  }

  const int32_t df = n - 1;
  const float dff = static_cast<float>(df);
  const float sd = static_cast<float>(checkedSqrt(squares / static_cast<double>(dff)));
  const float se = static_cast<float>(static_cast<double>(sd) / std::sqrt(static_cast<double>(nf)));
  const float t = tValue(df);
  const float halfWidth = static_cast<float>(static_cast<double>(t) * static_cast<double>(se));
  return RunSummary{n, mean, sd, se, t, halfWidth};
}
