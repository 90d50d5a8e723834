// The two-sided 95% Student-t value (the 97.5th percentile of Student's t
// distribution). The report takes it for the degrees of freedom beyond the
// fitted rows of the tValueTable in statistics.cpp; the convergence table
// sets it beside the fitted value at every degree of freedom, since the fit
// is up to 0.6% off.
#pragma once

#include <cstdint>

// The single-precision value nearest to the exact 97.5th percentile of
// Student's t with `degreesOfFreedom` degrees of freedom, for
// 1 <= degreesOfFreedom <= INT32_MAX. The value before the final rounding
// is good to about 1e-17, far below the float spacing of about 1.2e-7.
float studentT975(int32_t degreesOfFreedom);

// The 97.5th percentile of the standard normal distribution, the limit of
// the above as the degrees of freedom grow.
inline constexpr double normalQuantile975 = 1.959963984540054;

// Up to this many degrees of freedom the quantile comes from the closed form
// of the distribution function; beyond, from its integral.
inline constexpr int32_t largestClosedFormDegrees = 120;
