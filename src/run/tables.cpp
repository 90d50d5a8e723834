/*
 * Allocates the zeroed arrays behind a run's tables and hands out ranges of realizations as
 * columns. Every allocation passes through one helper that checks the byte size first and throws a
 * FatalError naming the input file. The capacities are clamped and stored in the DoseTable first,
 * and the weight and time tables take their extents from there, so createTables has to run before
 * either of them.
 */
#include "run/tables.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/fatal_error.h"
#include "base/os.h"

namespace {

constexpr uint64_t largestTable = 0xFFFFFFFFull;

// Two extents below 2^31 multiply within 64 bits, but the element size could
// carry the product past 2^64: compare by division before multiplying.
void* createTable(const char* what, int32_t first, int32_t second, uint64_t elementSize,
                  const std::string& inputPath) {
  // Both extents must already be non-negative, since a negative one would widen to a huge unsigned
  // value; extent() sees to that.
  const uint64_t slots = static_cast<uint64_t>(first) * static_cast<uint64_t>(second);
  // With 4-byte entries, 65536 x 16384 gives 2^30 slots; 4294967295 / 2^30 is 3, and 4 > 3 throws,
  // the table being one byte over the limit. Zero slots skip the division.
  if (slots != 0 && elementSize > largestTable / slots) {
    throw FatalError{FailureKind::TableTooLarge, inputPath,
                     std::string(what) + " of " + std::to_string(first) + " x " +
                         std::to_string(second) + " entries of " + std::to_string(elementSize) +
                         " bytes is larger than 4294967295 bytes"};
  }
  void* table = os::allocateZeroed(static_cast<std::size_t>(slots * elementSize));
  if (table == nullptr) {
    throw FatalError{FailureKind::OutOfMemory, inputPath,
                     std::string(what) + " of " + std::to_string(slots * elementSize) + " bytes"};
  }
  return table;
}

int32_t extent(int32_t capacity) { return capacity > 0 ? capacity : 0; }

}  // namespace

// Freeing a null pointer does nothing, so tables never created, or not reached before a throw,
// need no check here.
Tables::~Tables() {
  std::free(doseTable.doses);
  std::free(doseTable.counts);
  std::free(doseTable.weights);
  std::free(doseTable.times);
  std::free(redList);
}

void createTables(const RunSettings& settings, const std::string& inputPath, Tables& tables,
                  bool nameTableAsked) {
  DoseTable& table = tables.doseTable;
  table.particleSlots = extent(settings.particleCapacity);
  table.realizationSlots = extent(settings.realizationCapacity);
  table.doses = static_cast<float*>(createTable("the dose table", table.particleSlots,
                                                table.realizationSlots, sizeof(float), inputPath));
  table.counts = static_cast<int32_t*>(
      createTable("the count array", 1, table.realizationSlots, sizeof(int32_t), inputPath));
  // Freed before the RED list is requested, so the two never hold memory together.
  if (nameTableAsked)
    std::free(createTable("the particle-name table", table.particleSlots, table.realizationSlots,
                          particleNameLength, inputPath));
  tables.redList = static_cast<float*>(
      createTable("the RED list", 1, table.realizationSlots, sizeof(float), inputPath));
}

void createWeightTable(const std::string& inputPath, Tables& tables) {
  DoseTable& table = tables.doseTable;
  table.weights = static_cast<float*>(createTable(
      "the weight table", table.particleSlots, table.realizationSlots, sizeof(float), inputPath));
}

void createTimeTable(const std::string& inputPath, Tables& tables) {
  DoseTable& table = tables.doseTable;
  table.times = static_cast<float*>(createTable("the residence-time table", table.particleSlots,
                                                table.realizationSlots, sizeof(float), inputPath));
}

// The times take the place of the doses in each column, so code that ranks doses can rank times
// unchanged.
std::vector<DoseColumn> realizationTimes(const DoseTable& table, int32_t first, int32_t count) {
  std::vector<DoseColumn> columns;
  if (table.times == nullptr) return columns;
  columns.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int32_t r = first; r < first + count; ++r)
    columns.push_back({timesOf(table, r), countOf(table, r), weightsOf(table, r)});
  return columns;
}

std::vector<DoseColumn> realizationColumns(const DoseTable& table, int32_t first, int32_t count) {
  std::vector<DoseColumn> columns;
  // A negative count would turn into an enormous size_t, so it is raised to 0; the loop then adds
  // nothing. With first 3 and count 2, r takes 3 and 4.
  columns.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int32_t r = first; r < first + count; ++r)
    columns.push_back({dosesOf(table, r), countOf(table, r), weightsOf(table, r)});
  return columns;
}
