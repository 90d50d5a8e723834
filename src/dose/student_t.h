// The two-sided 95% Student-t value (the 97.5th percentile of Student's t
// distribution) for the degrees of freedom beyond the fitted rows of the
// tValueTable in statistics.cpp.
#pragma once

#include <cstdint>

// The single-precision value nearest to the exact 97.5th percentile of
// Student's t with `degreesOfFreedom` degrees of freedom, for
// 121 <= degreesOfFreedom <= INT32_MAX. The value before the final rounding
// is good to about 1e-17, far below the float spacing of about 1.2e-7.
float studentT975(int32_t degreesOfFreedom);
