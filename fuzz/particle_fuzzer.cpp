// Fuzz target of the particle file reader: a whole particle file read by
// readParticleFile over a real LineSource into tables whose capacities come
// from the input's first two bytes, so that files too large for their tables
// are as common as files that fit.
//
//   byte 0   particle capacity, -7 to 7
//   byte 1   realization capacity, -7 to 7
//   the rest the particle file
//
// Every table is a heap block of exactly its size, so the address sanitizer
// reports the first byte written outside a table's extents. Besides that,
// the same file is read a second time into tables large enough for any file
// of its number of lines, and the two reads must agree: the console lines
// are the same bytes; a failure other than a table too small is the same
// failure; a table too small means the file needs more than the small
// tables hold; a read that fits gives the same realizations, counts, doses
// and names. A read that succeeds has the console lines its counts imply,
// realizations after the first that hold at least their opening record, and
// finite doses.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "input/particle_file_reader.h"
#include "memory_source.h"

namespace {

int particles = memoryFile("particles");
int consoleOutput = memoryFile("console");

// Tables of exactly the extents of the given capacities.
struct ExactTables {
  DoseTable table;

  ExactTables(int32_t particleCapacity, int32_t realizationCapacity) {
    table.particleSlots = std::max(0, particleCapacity);
    table.realizationSlots = std::max(0, realizationCapacity);
    const std::size_t slots = static_cast<std::size_t>(table.particleSlots) *
                              static_cast<std::size_t>(table.realizationSlots);
    table.doses = static_cast<float*>(std::malloc(slots * sizeof(float)));
    table.counts = static_cast<int32_t*>(
        std::malloc(static_cast<std::size_t>(table.realizationSlots) * sizeof(int32_t)));
    table.names = static_cast<char*>(std::malloc(slots * particleNameLength));
    // What the tables hold before the read is never to be read back; a
    // pattern makes a slot read before it was written show.
    std::memset(table.doses, 0x7f, slots * sizeof(float));
    std::memset(table.counts, 0x7f, static_cast<std::size_t>(table.realizationSlots) * sizeof(int32_t));
    std::memset(table.names, '#', slots * particleNameLength);
  }
  ~ExactTables() {
    std::free(table.doses);
    std::free(table.counts);
    std::free(table.names);
  }
  ExactTables(const ExactTables&) = delete;
  ExactTables& operator=(const ExactTables&) = delete;
};

struct Outcome {
  std::optional<FailureKind> failure;
  int32_t realizations = 0;
  std::string console;
};

Outcome readInto(ExactTables& tables, const uint8_t* data, std::size_t size) {
  refill(particles, data, size);
  FUZZ_CHECK(::ftruncate(consoleOutput, 0) == 0 && ::lseek(consoleOutput, 0, SEEK_SET) == 0);
  LineSource& source = reusedSource();
  openLineSource(source, particles, fuzzPath, false);
  Console console{consoleOutput, -1};
  Outcome outcome;
  try {
    outcome.realizations = readParticleFile(source, tables.table, console);
  } catch (const FatalError& error) {
    FUZZ_CHECK(isReadError(error.kind) || error.kind == FailureKind::EndOfLineDuringRead ||
               error.kind == FailureKind::TableTooSmall);
    FUZZ_CHECK(error.path == fuzzPath);
    outcome.failure = error.kind;
  }
  outcome.console = contentOf(consoleOutput);
  return outcome;
}

// The slots the realizations of a read need: every realization but the last
// one more than its count (its closing record passes through the slot after
// its particles), the last one its count.
int32_t slotsNeeded(const DoseTable& table, int32_t realizations) {
  int32_t needed = 0;
  for (int32_t r = 1; r <= realizations; ++r)
    needed = std::max(needed, countOf(table, r) + (r < realizations ? 1 : 0));
  return needed;
}

std::string progressLines(const DoseTable& table, int32_t realizations) {
  std::string lines;
  for (int32_t r = 1; r <= realizations; ++r) {
    char pair[64];
    std::snprintf(pair, sizeof pair, "Realization: %5d\r\nNo._Particles: %7d\r\n", r,
                  countOf(table, r));
    if (r < realizations) lines += " \r\n";  // before the pair of each realization a later one closed
    lines += pair;
  }
  return lines;
}

void checkRead(const DoseTable& table, const Outcome& outcome) {
  const int32_t n = outcome.realizations;
  FUZZ_CHECK(n >= 1 && n <= table.realizationSlots && table.realizations == n);
  FUZZ_CHECK(slotsNeeded(table, n) <= table.particleSlots);
  for (int32_t r = 1; r <= n; ++r) {
    FUZZ_CHECK(countOf(table, r) >= (r == 1 ? 0 : 1));
    for (int32_t j = 1; j <= countOf(table, r); ++j) FUZZ_CHECK(std::isfinite(doseAt(table, j, r)));
  }
  FUZZ_CHECK(outcome.console == progressLines(table, n));
}

// Records and realizations cannot outnumber the file's lines; the check is
// left out where tables that large would slow the target down.
constexpr std::size_t largestLargeTable = 1u << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int32_t particleCapacity = static_cast<int8_t>(data[0]) % 8;
  const int32_t realizationCapacity = static_cast<int8_t>(data[1]) % 8;
  const uint8_t* file = data + 2;
  const std::size_t fileSize = size - 2;

  ExactTables small(particleCapacity, realizationCapacity);
  const Outcome read = readInto(small, file, fileSize);
  if (!read.failure) checkRead(small.table, read);

  const std::size_t lines = static_cast<std::size_t>(std::count(file, file + fileSize, '\n')) + 1;
  if ((lines + 1) * (lines + 1) > largestLargeTable) return 0;
  ExactTables large(static_cast<int32_t>(lines + 1), static_cast<int32_t>(lines + 1));
  const Outcome again = readInto(large, file, fileSize);
  FUZZ_CHECK(again.failure != FailureKind::TableTooSmall);
  FUZZ_CHECK(again.console == read.console);
  if (again.failure || read.failure != FailureKind::TableTooSmall)
    FUZZ_CHECK(again.failure == read.failure);
  if (again.failure) return 0;
  checkRead(large.table, again);
  const DoseTable& l = large.table;
  const int32_t n = again.realizations;
  if (read.failure) {
    FUZZ_CHECK(slotsNeeded(l, n) > small.table.particleSlots || n > small.table.realizationSlots);
    return 0;
  }
  const DoseTable& s = small.table;
  FUZZ_CHECK(read.realizations == n);
  for (int32_t r = 1; r <= n; ++r) {
    FUZZ_CHECK(countOf(s, r) == countOf(l, r));
    for (int32_t j = 1; j <= countOf(l, r); ++j) {
      const float stored = doseAt(s, j, r);
      const float expected = doseAt(l, j, r);
      FUZZ_CHECK(std::memcmp(&stored, &expected, sizeof(float)) == 0);
      FUZZ_CHECK(std::memcmp(nameAt(small.table, j, r), nameAt(large.table, j, r),
                             particleNameLength) == 0);
    }
  }
  return 0;
}
