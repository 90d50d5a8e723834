/*
 * Checks how a thread count is chosen from a setting's text and the number of usable processors. A
 * valid setting wins, even above the processors; an unset or empty one falls back to them
 * silently, and a bad one falls back with a warning.
 */
#include "run/reading_threads.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReadingThreads, TakesAThreadCountOrTheProcessorsWithAWarning) {
  const struct {
    const char* setting;
    int usable;
    int threads;
    bool warns;
  } rows[] = {
      {nullptr, 15, 15, false}, {"", 15, 15, false},
      {"1", 15, 1, false},      {"8", 15, 8, false},
      {"64", 4, 64, false},     {"1024", 4, 1024, false},
      {"0007", 4, 7, false},    {nullptr, 0, 1, false},
      {"1025", 15, 15, true},   {"0", 15, 15, true},
      {"-2", 15, 15, true},     {"+4", 15, 15, true},
      {"4x", 15, 15, true},     {" 4", 15, 15, true},
      {"abc", 6, 6, true},      {"99999999999999999999", 15, 15, true},
  };
  for (const auto& row : rows) {
    // Names the row in a failure; the null setting needs a word of its own.
    SCOPED_TRACE(row.setting ? row.setting : "unset");
    const ThreadChoice choice = chooseReadingThreads(row.setting, row.usable);
    EXPECT_EQ(choice.threads, row.threads);
    EXPECT_EQ(!choice.warning.empty(), row.warns);
  }
  // Leading zeros do not make the number octal: "0512" is 512.
  EXPECT_EQ(threadCount("0512"), 512);
  // Zero means "not a thread count", which is free to use because valid counts start at 1.
  EXPECT_EQ(threadCount(""), 0);
  EXPECT_EQ(chooseReadingThreads("many", 12).warning,
            "uvred: UVRED_THREADS=\"many\" is not a thread count from 1 to 1024; reading with "
            "12\n");
  // The value is the user's: escaped, the warning stays one line.
  EXPECT_EQ(chooseReadingThreads("4\nx", 12).warning,
            "uvred: UVRED_THREADS=\"4\\x0ax\" is not a thread count from 1 to 1024; reading with "
            "12\n");
}

}  // namespace
