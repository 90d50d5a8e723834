// Ticks of the picture's axes, at round values: 1, 2 or 5 times a power of
// ten. A tick's label is the exact decimal of that round value, built from
// its digits rather than printed from a double (so 0.3 never shows as
// 0.30000000000000004), and its position is the double nearest that decimal.
// Nothing here fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AxisTick {
  double value = 0.0;
  std::string label;
};

// A step of mantissa * 10^exponent, the mantissa 1, 2 or 5.
struct RoundStep {
  int64_t mantissa = 1;
  int exponent = 0;
};

// The smallest round step at least span / intervals (span > 0).
RoundStep roundStep(double span, int intervals);

double stepValue(const RoundStep& step);

// The axis range low..high widened to multiples of step.
double multipleBelow(double low, const RoundStep& step);
double multipleAbove(double high, const RoundStep& step);

// Every multiple of step from low to high.
std::vector<AxisTick> linearTicks(double low, double high, const RoundStep& step);

// A logarithmic axis from low to high (0 < low < high): the largest round
// value at or below low and the smallest at or above high.
double roundValueBelow(double low);
double roundValueAbove(double high);

// The powers of ten from low to high and the values 2 and 5 times a power
// of ten, which are labelled across at most three decades and left as
// unlabelled minor ticks (an empty label) across more.
std::vector<AxisTick> logTicks(double low, double high);

// The decimal digits * 10^exponent, in fixed notation from 10^-6 to below
// 10^7 and as "2.5e+07" beyond.
std::string decimalLabel(int64_t digits, int exponent);
