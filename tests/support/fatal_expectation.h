// What a test expects of a step that must fail: the FatalError it raises,
// of one kind, naming one path, for one reason.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/fatal_error.h"

// The FatalError that `step` raises, if any.
template <typename Step>
std::optional<FatalError> fatalErrorOf(Step&& step) {
  try {
    step();
  } catch (const FatalError& error) {
    return error;
  }
  return std::nullopt;
}

// Fails the test unless `step` raises a FatalError of `kind` with `path`
// and `reason`, its place first as the diagnostic shows it (placedReason).
template <typename Step>
void expectFatal(Step&& step, FailureKind kind, const std::string& path,
                 const std::string& reason) {
  const std::optional<FatalError> error = fatalErrorOf(step);
  ASSERT_TRUE(error.has_value()) << "no FatalError, expected " << kindText(kind);
  EXPECT_EQ(std::string(kindText(error->kind)), kindText(kind));
  EXPECT_EQ(error->path, path);
  EXPECT_EQ(placedReason(*error), reason);
}
