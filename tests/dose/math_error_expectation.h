// The math error stop as the tests expect it: a FatalError of kind MathError
// whose reason names the function and the error kind, and whose diagnostic is
// the fixed three lines.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/fatal_error.h"
#include "fatal_expectation.h"

struct MathStop {
  const char* reason;      // FatalError::reason
  const char* diagnostic;  // diagnosticText
};

inline constexpr MathStop sqrtDomain{"sqrt: DOMAIN",
                                     "\nrun-time error M6201: MATH\n- sqrt: DOMAIN error\n"};
inline constexpr MathStop log10Sing{"log10: SING",
                                    "\nrun-time error M6202: MATH\n- log10: SING error\n"};
inline constexpr MathStop log10Domain{"log10: DOMAIN",
                                      "\nrun-time error M6201: MATH\n- log10: DOMAIN error\n"};

template <typename Call>
void expectMathStop(Call&& call, const MathStop& expected) {
  const std::optional<FatalError> error = fatalErrorOf(call);
  ASSERT_TRUE(error.has_value()) << "no math error stop, expected " << expected.reason;
  EXPECT_EQ(error->kind, FailureKind::MathError);
  EXPECT_EQ(error->reason, expected.reason);
  EXPECT_EQ(diagnosticText(*error), expected.diagnostic);
  EXPECT_EQ(exitStatus(error->kind), 3);
}
