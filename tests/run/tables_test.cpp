/*
 * Checks createTables from three sides: the extents it derives from the two capacities, the sizes
 * it refuses, and the error it raises when an allocation is refused. Each test walks its cases
 * with a fresh Tables for each one. Both failure tests go through expectFatal, which compares
 * kind, path and reason, so the exact wording of the reasons is pinned here.
 */
#include "run/tables.h"

#include <cerrno>
#include <gtest/gtest.h>

#include "base/fatal_error.h"
#include "fatal_expectation.h"
#include "scripted_faults.h"

namespace {

RunSettings capacities(int32_t particles, int32_t realizations) {
  RunSettings settings;
  settings.particleCapacity = particles;
  settings.realizationCapacity = realizations;
  return settings;
}

TEST(Tables, ExtentsAreTheCapacitiesOrZero) {
  // Each extent is clamped on its own: -3 particles give 0 slots while the 20 columns stay.
  const struct {
    int32_t particles, realizations, slots, columns;
  } cases[] = {{5000, 20, 5000, 20},
               {0, 20, 0, 20},
               {-3, 20, 0, 20},
               {7, -1, 7, 0},
               {-2147483647 - 1, 0, 0, 0}};
  for (const auto& c : cases) {
    Tables tables;
    createTables(capacities(c.particles, c.realizations), "/run.txt", tables);
    EXPECT_EQ(tables.doseTable.particleSlots, c.slots);
    EXPECT_EQ(tables.doseTable.realizationSlots, c.columns);
    // Even a table with an extent of zero must have a non-null pointer.
    ASSERT_NE(tables.doseTable.doses, nullptr);
    ASSERT_NE(tables.redList, nullptr);
    if (c.slots > 0 && c.columns > 0) {
      // The last slot of every table is there to be written.
      doseAt(tables.doseTable, c.slots, c.columns) = 1.0f;
      tables.redList[c.columns - 1] = 1.0f;
    }
  }
}

TEST(Tables, AnyTableAboveFourGigabytesIsTooLarge) {
  // The last case is just over the limit: 143165577 x 30 is 4294967310, 15 bytes too many, while
  // its dose table of 572662308 bytes still fits.
  const struct {
    int32_t particles, realizations;
    const char* reason;
  } cases[] = {
      {1073741824, 4,
       "the dose table of 1073741824 x 4 entries of 4 bytes is larger than 4294967295 bytes"},
      {2147483647, 2147483647,
       "the dose table of 2147483647 x 2147483647 entries of 4 bytes is larger than 4294967295 "
       "bytes"},
      {143165577, 1,
       "the particle-name table of 143165577 x 1 entries of 30 bytes is larger than 4294967295 "
       "bytes"},
  };
  for (const auto& c : cases) {
    Tables tables;
    expectFatal([&] { createTables(capacities(c.particles, c.realizations), "/run.txt", tables); },
                FailureKind::TableTooLarge, "/run.txt", c.reason);
  }
}

// The fault point stays armed when a check fails inside the loop; the
// fixture disarms it however the test ends, so no later test meets it.
class TablesWithFaults : public ::testing::Test {
 protected:
  void TearDown() override { faults::disarm(); }
};

TEST_F(TablesWithFaults, RefusedAllocationIsOutOfMemoryNamingTheTable) {
  // The order is that of the allocations, as reasons[n - 1] belongs to the n-th; 10 x 10 names of
  // 30 bytes make 3000.
  const char* reasons[] = {"the dose table of 400 bytes", "the count array of 40 bytes",
                           "the particle-name table of 3000 bytes", "the RED list of 40 bytes"};
  for (int n = 1; n <= 4; ++n) {
    faults::failNth(os::Call::Allocate, n, ENOMEM);
    SCOPED_TRACE(n);
    Tables tables;
    expectFatal([&] { createTables(capacities(10, 10), "/run.txt", tables); },
                FailureKind::OutOfMemory, "/run.txt", reasons[n - 1]);
  }
}

}  // namespace
