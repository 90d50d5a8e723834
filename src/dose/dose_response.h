// The two dose-response models and the checked mathematical functions of the
// math error stop. Everything here is double precision; the single-precision
// rounding points are the callers' (realization_result.cpp, statistics.cpp).
#pragma once

#include <cmath>
#include <cstdint>

#include "dose/model_code.h"

// The base-10 logarithm x of one particle's surviving fraction after `dose`
// (J/m^2: a stored dose, or a RED put back on its curve; mJ/cm^2 where
// `stored` says the particle file holds that). Quadratic (coefficients for
// mJ/cm^2): x = -(sqrt(A*A + d*(4*B)) - A) / (2*B) with d = D/10 for a dose
// D in J/m^2, the dose itself in mJ/cm^2; linear: x = A - B*D with D = 10*d
// for a dose d in mJ/cm^2.
// Defined for the two models only (any other code gives NaN).
// Raises the math error stop "sqrt" DOMAIN on a negative or NaN discriminant.
double survivalExponent(ModelCode modelCode, float a, float b, double dose,
                        DoseUnit stored = DoseUnit::JoulePerSquareMetre);

// The quadratic model's A*A + d*(4*B) for a dose d in mJ/cm^2, rounded as
// survivalExponent rounds it: below 0, the dose lies beyond the turning
// point of a curve with B < 0, where it has no log inactivation.
// Inline: survivalExponent evaluates it for every particle.
inline double quadraticDiscriminant(float a, float b, double doseMilli) {
  const double aD = a;
  const double bD = b;
  const double fourB = bD * 4.0;
  const double product = doseMilli * fourB;
  const double aSquared = aD * aD;
  return aSquared + product;
}

// sqrt(x); raises FatalError MathError "sqrt" DOMAIN for x < 0 (but not -0)
// and for NaN. sqrt(-0) = -0 and sqrt(+inf) = +inf go through.
double checkedSqrt(double x);

// log10(x); raises FatalError MathError "log10" SING for x = +-0 and "log10"
// DOMAIN for x < 0 and NaN. log10(+inf) = +inf goes through.
double checkedLog10(double x);

// 10^x, never stopping: overflow gives +inf, underflow 0, NaN gives NaN.
// std::pow stays: bench/dose_bench.cpp measures it at about 14 ns a call
// (glibc's exp10 8 to 12 ns), too little to trade for a function whose last
// bit differs from pow's for about 3 in 10 exponents of -45 to 1 (glibc 2.36).
inline double powerOfTen(double x) { return std::pow(10.0, x); }
