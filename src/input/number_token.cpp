// The conversion that the inline paths leave: tokens with more than 19
// significant digits; to double, a mantissa above 2^53 or a decimal
// exponent outside [-22, 22]; to float, those whose rounding the product of
// nearestFloatOf cannot tell, and the subnormal and overflowing ones. They
// go to std::from_chars in its own syntax: the mantissa as written without a
// plus sign, then "e" and the exponent's sign and digits (none for a letter
// alone, which means exponent 0).
#include "input/number_token.h"

#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

namespace numberToken {

namespace {

template <typename T>
TokenFault convertSlowly(const NumberToken& token, T& value) {
  if (token.fault != TokenFault::None) return token.fault;
  if (token.mantissa == 0) {
    value = token.negative ? -T{0} : T{0};
    return TokenFault::None;
  }
  const char* mantissaBegin = token.begin + (classOf(*token.begin) == signChar ? 1 : 0);
  const char* mantissaEnd = mantissaBegin;
  while (classOf(*mantissaEnd) == digitChar || *mantissaEnd == '.') ++mantissaEnd;
  const char* exponentBegin = mantissaEnd + (classOf(*mantissaEnd) == letterChar ? 1 : 0);

  const std::size_t mantissaLength = static_cast<std::size_t>(mantissaEnd - mantissaBegin);
  const std::size_t exponentLength = static_cast<std::size_t>(token.end - exponentBegin);
  const std::size_t needed = mantissaLength + exponentLength + 3;
  char small[160];
  std::string large;
  char* text = small;
  if (needed > sizeof small) {
    large.resize(needed);
    text = &large[0];
  }
  char* q = text;
  if (token.negative) *q++ = '-';
  std::memcpy(q, mantissaBegin, mantissaLength);
  q += mantissaLength;
  if (exponentLength > 0) {
    *q++ = 'e';
    std::memcpy(q, exponentBegin, exponentLength);
    q += exponentLength;
  }
  const std::from_chars_result result = std::from_chars(text, q, value);
  if (result.ec == std::errc::result_out_of_range) {
    // The value lies in [10^(m-1), 10^m) for this m: below 1 it underflowed.
    const int64_t magnitude =
        token.exponent + (token.significantDigits < 19 ? token.significantDigits : 19);
    if (magnitude > 0) return TokenFault::Conversion;
    value = token.negative ? -T{0} : T{0};
  }
  return TokenFault::None;
}

}  // namespace

void classify(NumberToken& token) {
  const char* p = token.begin;
  int periods = 0, letters = 0;
  bool anyDigit = false, lastWasSign = false;
  TokenFault fault = TokenFault::Conversion;
  for (; classOf(*p) != endChar; ++p) {
    const uint8_t kind = classOf(*p);
    if (kind == signChar) {
      if (lastWasSign) fault = TokenFault::Syntax;
      lastWasSign = true;
      continue;
    }
    lastWasSign = false;
    if (kind == digitChar) {
      anyDigit = true;
    } else if (kind == periodChar) {
      if (++periods > 1) fault = TokenFault::Syntax;
    } else if (kind == letterChar) {
      if (++letters > 1 || !anyDigit) fault = TokenFault::Syntax;
    } else {
      fault = TokenFault::Syntax;
    }
  }
  if (!anyDigit || lastWasSign) fault = TokenFault::Syntax;
  token.end = p;
  token.fault = fault;
}

TokenFault floatSlowly(const NumberToken& token, float& value) {
  return convertSlowly(token, value);
}

TokenFault doubleSlowly(const NumberToken& token, double& value) {
  return convertSlowly(token, value);
}

}  // namespace numberToken

TokenFault toInt32(const NumberToken& token, int32_t& value) {
  if (token.fault != TokenFault::None) return token.fault;
  if (token.integerForm) {
    if (token.signedExponent || token.significantDigits > 10) return TokenFault::Conversion;
    const int64_t magnitude = static_cast<int64_t>(token.mantissa);
    const int64_t signedValue = token.negative ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX) return TokenFault::Conversion;
    value = static_cast<int32_t>(signedValue);
    return TokenFault::None;
  }
  double real = 0.0;
  if (const TokenFault fault = toDouble(token, real); fault != TokenFault::None) return fault;
  // Truncation toward zero keeps everything above -2^31 - 1 and below 2^31.
  if (!(real > -2147483649.0 && real < 2147483648.0)) return TokenFault::Conversion;
  value = static_cast<int32_t>(real);
  return TokenFault::None;
}
