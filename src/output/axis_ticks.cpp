/*
 * Finds round numbers for axes and keeps each one as integer digits and a power of ten until the
 * end, so that a tick's position (decimalValue) and its text (decimalLabel) come from the same
 * pair. For a linear axis, roundStep chooses the step that the multiple and tick functions then
 * take. For a logarithmic axis, decade finds the power of ten and the mantissas 1, 2 and 5 are
 * tried within it.
 */
#include "output/axis_ticks.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Within this fraction of a step a value counts as on it: the span and the
// quotients below carry a rounding error of a few units in the last place.
constexpr double slack = 1e-9;

// The double nearest digits * 10^exponent.
double decimalValue(int64_t digits, int exponent) {
  // Parsing the decimal text rounds once, to the nearest double; multiplying by a power of ten
  // could round twice, as 3 * 0.1 gives 0.30000000000000004 where "3e-1" gives 0.3.
  const std::string text = std::to_string(digits) + "e" + std::to_string(exponent);
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// floor(log10(x)) for x > 0, exact at powers of ten.
int decade(double x) {
  // log10 may round across an integer, so the estimate is checked against the real powers of ten:
  // for an x just under 1000 that yields 3, the next line brings it back to 2.
  int e = static_cast<int>(std::floor(std::log10(x)));
  if (decimalValue(1, e) > x) --e;
  if (decimalValue(1, e + 1) <= x) ++e;
  return e;
}

constexpr int64_t roundMantissas[] = {1, 2, 5};

}  // namespace

std::string decimalLabel(int64_t digits, int exponent) {
  if (digits == 0) return "0";
  const bool negative = digits < 0;
  std::string body = std::to_string(std::llabs(digits));
  while (body.size() > 1 && body.back() == '0') {  // 2500e-2 is 25e0
    body.pop_back();
    ++exponent;
  }
  const int magnitude = static_cast<int>(body.size()) - 1 + exponent;  // of the leading digit
  std::string text;
  if (magnitude >= -6 && magnitude < 7) {
    if (exponent >= 0) {
      text = body + std::string(static_cast<std::size_t>(exponent), '0');
    } else {
      const auto fraction = static_cast<std::size_t>(-exponent);
      // Pads so that one digit remains before the point: 5e-2 has fraction 2, "5" becomes "005"
      // and the text "0.05".
      if (body.size() <= fraction) body.insert(0, fraction - body.size() + 1, '0');
      text = body.substr(0, body.size() - fraction) + "." + body.substr(body.size() - fraction);
    }
  } else {
    text = body.substr(0, 1);
    if (body.size() > 1) text += "." + body.substr(1);
    const int shown = std::abs(magnitude);
    text +=
        std::string(magnitude < 0 ? "e-" : "e+") + (shown < 10 ? "0" : "") + std::to_string(shown);
  }
  return negative ? "-" + text : text;
}

RoundStep roundStep(double span, int intervals) {
  const double wanted = span / intervals;
  const int e = decade(wanted);
  for (const int64_t mantissa : roundMantissas)
    if (wanted <= decimalValue(mantissa, e) * (1.0 + slack)) return {mantissa, e};
  // Reached when wanted is above 5 * 10^e: a span of 37 in 5 intervals wants 7.4, so the step is
  // 10.
  return {1, e + 1};
}

double stepValue(const RoundStep& step) { return decimalValue(step.mantissa, step.exponent); }

double multipleBelow(double low, const RoundStep& step) {
  // Without the slack a low already on a multiple could drop a whole step: 0.3 / 0.1 is
  // 2.9999999999999996, whose floor is 2.
  const auto k = static_cast<int64_t>(std::floor(low / stepValue(step) + slack));
  return decimalValue(k * step.mantissa, step.exponent);
}

double multipleAbove(double high, const RoundStep& step) {
  const auto k = static_cast<int64_t>(std::ceil(high / stepValue(step) - slack));
  return decimalValue(k * step.mantissa, step.exponent);
}

std::vector<AxisTick> linearTicks(double low, double high, const RoundStep& step) {
  std::vector<AxisTick> ticks;
  const double size = stepValue(step);
  // Rounds inward, unlike multipleBelow: low 0.25 with step 0.1 starts at k = 3, the tick 0.3.
  const auto first = static_cast<int64_t>(std::ceil(low / size - slack));
  const auto last = static_cast<int64_t>(std::floor(high / size + slack));
  for (int64_t k = first; k <= last && ticks.size() < 1000; ++k) {
    const int64_t digits = k * step.mantissa;
    ticks.push_back({decimalValue(digits, step.exponent), decimalLabel(digits, step.exponent)});
  }
  return ticks;
}

double roundValueBelow(double low) {
  const int e = decade(low);
  double below = decimalValue(1, e);
  // Mantissas rise, so the last one that fits wins: for 30, 10 gives way to 20 and 50 is too
  // large.
  for (const int64_t mantissa : roundMantissas)
    if (decimalValue(mantissa, e) <= low * (1.0 + slack)) below = decimalValue(mantissa, e);
  return below;
}

double roundValueAbove(double high) {
  const int e = decade(high);
  for (const int64_t mantissa : roundMantissas)
    if (decimalValue(mantissa, e) >= high * (1.0 - slack)) return decimalValue(mantissa, e);
  return decimalValue(1, e + 1);
}

std::vector<AxisTick> logTicks(double low, double high) {
  std::vector<AxisTick> ticks;
  const bool fine = high <= low * 1000.0 * (1.0 + slack);
  for (int e = decade(low); e <= decade(high); ++e) {
    for (const int64_t mantissa : roundMantissas) {
      const double value = decimalValue(mantissa, e);
      // The loop covers whole decades, so the ends need cutting: from 20 to 300 it also meets 10
      // and 500, which are dropped.
      if (value >= low * (1.0 - slack) && value <= high * (1.0 + slack))
        ticks.push_back({value, mantissa == 1 || fine ? decimalLabel(mantissa, e) : ""});
    }
  }
  return ticks;
}
