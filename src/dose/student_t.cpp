// Up to 120 degrees of freedom the quantile is the root of the closed form
// of P(|T| < t) for an integer v (a finite sum of at most 60 positive
// terms), found by bisection. Beyond, it is the root t of
// P(0 < T < t) = 0.475, found by Newton steps
// from the Cornish-Fisher expansion; two or three steps suffice. With
// v degrees of freedom P(0 < T < t) = c * integral_0^t h(s) ds, where
// h(s) = (1 + s^2/v)^(-(v+1)/2) and c = Gamma((v+1)/2) / (sqrt(v pi) Gamma(v/2)).
// Every piece stays well conditioned up to v = 2^31: the integral by
// Gauss-Legendre quadrature over [0, t] (h is analytic, its singularities at
// +-i sqrt(v) lie far from the interval for v >= 121), h through log1p, and
// log(c) from the Stirling series of the log-gamma difference rather than the
// difference of two huge log-gamma values. The work is in long double so that
// the rounding to float at the end is the only one that counts.
#include "dose/student_t.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace {

using Real = long double;

constexpr std::size_t quadratureOrder = 24;

struct Quadrature {
  std::array<Real, quadratureOrder> nodes{};  // on [-1, 1]
  std::array<Real, quadratureOrder> weights{};
};

struct Legendre {
  Real value;       // P_n(x)
  Real derivative;  // P_n'(x)
};

Legendre legendre(Real x) {
  Real previous = 1.0L;
  Real value = x;
  for (std::size_t k = 2; k <= quadratureOrder; ++k) {
    const Real kk = static_cast<Real>(k);
    const Real next = ((2.0L * kk - 1.0L) * x * value - (kk - 1.0L) * previous) / kk;
    previous = value;
    value = next;
  }
  return Legendre{value,
                  static_cast<Real>(quadratureOrder) * (x * value - previous) / (x * x - 1.0L)};
}

// The nodes are the roots of the Legendre polynomial P_n, by Newton's method
// from the usual cosine guesses; each weight takes P_n' at the final node.
Quadrature makeQuadrature() {
  const Real pi = 3.141592653589793238462643383279502884L;
  const Real n = static_cast<Real>(quadratureOrder);
  Quadrature q;
  for (std::size_t i = 0; i < quadratureOrder; ++i) {
    Real x = std::cos(pi * (static_cast<Real>(i) + 0.75L) / (n + 0.5L));
    // The guess is off by less than 1e-2; Newton doubles the digits each step.
    for (int iteration = 0; iteration < 8; ++iteration) {
      const Legendre p = legendre(x);
      x -= p.value / p.derivative;
    }
    const Real derivative = legendre(x).derivative;
    q.nodes[i] = x;
    q.weights[i] = 2.0L / ((1.0L - x * x) * derivative * derivative);
  }
  return q;
}

// log Gamma(z) - ((z - 1/2) log z - z + log(2 pi) / 2) by the Stirling
// series B_2k / (2k (2k - 1) z^(2k - 1)), k = 1..8; for z >= 60 the first
// omitted term is below 1e-31.
Real stirlingTail(Real z) {
  static const Real coefficients[] = {1.0L / 12.0L,    -1.0L / 360.0L,      1.0L / 1260.0L,
                                      -1.0L / 1680.0L, 1.0L / 1188.0L,      -691.0L / 360360.0L,
                                      1.0L / 156.0L,   -3617.0L / 122400.0L};
  const Real inverseSquare = 1.0L / (z * z);
  Real sum = 0.0L;
  for (std::size_t k = 8; k-- > 0;) sum = sum * inverseSquare + coefficients[k];
  return sum / z;
}

struct Distribution {
  Real v;
  Real normalization;  // c
};

Distribution makeDistribution(Real v) {
  // log(Gamma(a + 1/2) / (Gamma(a) sqrt(a))) with a = v/2 >= 60.5
  // = a log(1 + 1/(2a)) - 1/2 + S(a + 1/2) - S(a); c = exp(that) / sqrt(2 pi).
  const Real a = 0.5L * v;
  const Real logRatio =
      (a * std::log1p(0.5L / a) - 0.5L) + (stirlingTail(a + 0.5L) - stirlingTail(a));
  const Real sqrtTwoPi = 2.506628274631000502415765284811045253L;
  return Distribution{v, std::exp(logRatio) / sqrtTwoPi};
}

Real density(const Distribution& d, Real t) {
  return d.normalization * std::exp(-0.5L * (d.v + 1.0L) * std::log1p(t * t / d.v));
}

// P(0 < T < t).
Real centralProbability(const Distribution& d, const Quadrature& q, Real t) {
  const Real half = 0.5L * t;
  Real sum = 0.0L;
  for (std::size_t i = 0; i < quadratureOrder; ++i) {
    sum += q.weights[i] * density(d, half + half * q.nodes[i]);
  }
  return half * sum;
}

// P(|T| < t) for an integer v >= 1, with cos^2(theta) = v / (v + t^2): for
// even v, sin(theta) (1 + sum of cos^(2k) terms), for odd v,
// (2 / pi) (theta + sin(theta) cos(theta) (1 + sum)); every term is
// positive, so nothing cancels.
Real centralTwoSided(Real t, int32_t v) {
  const Real vv = static_cast<Real>(v);
  const Real cosSquared = vv / (vv + t * t);
  Real sum = 1.0L;
  Real term = 1.0L;
  if (v % 2 == 0) {
    for (int32_t k = 1; k <= (v - 2) / 2; ++k) {
      term *= cosSquared * static_cast<Real>(2 * k - 1) / static_cast<Real>(2 * k);
      sum += term;
    }
    return t / std::sqrt(vv + t * t) * sum;
  }
  if (v == 1) sum = 0.0L;  // no sin-cos term at all
  for (int32_t k = 1; k <= (v - 3) / 2; ++k) {
    term *= cosSquared * static_cast<Real>(2 * k) / static_cast<Real>(2 * k + 1);
    sum += term;
  }
  const Real pi = 3.141592653589793238462643383279502884L;
  const Real theta = std::atan(t / std::sqrt(vv));
  return 2.0L / pi * (theta + t * std::sqrt(vv) / (vv + t * t) * sum);
}

// The root by bisection down to the resolution of long double: the
// two-sided quantile lies between 1.9 (beyond the normal's 1.96) and 13
// (beyond the 12.71 of one degree of freedom).
float closedFormQuantile(int32_t v) {
  Real low = 1.9L;
  Real high = 13.0L;
  for (int i = 0; i < 80; ++i) {
    const Real middle = 0.5L * (low + high);
    (centralTwoSided(middle, v) < 0.95L ? low : high) = middle;
  }
  return static_cast<float>(0.5L * (low + high));
}

}  // namespace

float studentT975(int32_t degreesOfFreedom) {
  if (degreesOfFreedom <= largestClosedFormDegrees) return closedFormQuantile(degreesOfFreedom);
  static const Quadrature quadrature = makeQuadrature();
  const Real v = static_cast<Real>(degreesOfFreedom);
  const Distribution d = makeDistribution(v);

  // Cornish-Fisher to 1/v^2 from the normal quantile z(0.975); at v = 121 it
  // is off by about 1.4e-6.
  const Real z = 1.959963984540054235524594430520551527L;
  const Real z2 = z * z;
  Real t =
      z + z * (z2 + 1.0L) / (4.0L * v) + z * ((5.0L * z2 + 16.0L) * z2 + 3.0L) / (96.0L * v * v);

  // Newton's error falls from e to about e^2 * t/2: 1.4e-6, 1e-12, 1e-24.
  for (int iteration = 0; iteration < 4; ++iteration) {
    t -= (centralProbability(d, quadrature, t) - 0.475L) / density(d, t);
  }
  return static_cast<float>(t);
}
