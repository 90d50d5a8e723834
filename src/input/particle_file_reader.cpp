#include "input/particle_file_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/fatal_error.h"
#include "input/free_form_reader.h"
#include "input/reader_diagnostics.h"

namespace {

// What the file asks of the tables, gathered while reading so that a file too
// large for its capacities can be refused with the capacities it needs.
struct Needs {
  int32_t slots = 0;
  int32_t realizations = 0;
};

[[noreturn]] void refuseCapacities(const LineSource& source, const DoseTable& table,
                                   const Needs& needs) {
  std::string reason;
  if (needs.slots > table.particleSlots)
    reason = "the particle capacity " + std::to_string(table.particleSlots) +
             " is too small: this file needs " + std::to_string(needs.slots);
  if (needs.realizations > table.realizationSlots) {
    if (!reason.empty()) reason += "; ";
    reason += "the realization capacity " + std::to_string(table.realizationSlots) +
              " is too small: this file needs " + std::to_string(needs.realizations);
  }
  throw FatalError{FailureKind::TableTooSmall, source.path, reason};
}

// The faults found here, out of line: the record loop keeps only the test.
[[noreturn, gnu::noinline, gnu::cold]] void failHeaderMissing(const LineSource& source) {
  throw headerMissing(source);
}

[[noreturn, gnu::noinline, gnu::cold]] void failShortDataLine(const LineSource& source) {
  throw shortDataLine(source);
}

}  // namespace

bool readFixedField(LineSource& source) {
  if (!nextLine(source)) return false;
  source.position = std::min<std::size_t>(2, source.lineLength);
  source.continueInLine = true;
  return true;
}

void readParticleFile(LineSource& source, DoseTable& table, RealizationProgress& progress) {
  // The header lines are taken unread, as two statements without
  // destinations would take them.
  for (int header = 0; header < 2; ++header)
    if (!nextLine(source)) failHeaderMissing(source);
  FreeFormReader reader;
  reader.source = &source;

  // The reader's own values keep what the previous record gave them, so a
  // null value in a record repeats the record before.
  float numbers[13] = {};
  char shortText[5] = {' ', ' ', ' ', ' ', ' '};
  // Records beyond the table's extents are read into these and dropped.
  float spareDose = 0.0f;
  char spareName[particleNameLength];
  std::memset(spareName, ' ', sizeof spareName);

  Destination record[16];
  for (int i = 0; i < 13; ++i) record[i] = realDestination(numbers[i]);
  record[14] = textDestination(shortText, 5);

  float referenceX = 0.0f, referenceY = 0.0f, referenceZ = 0.0f;
  int32_t r = 1;
  int32_t j = 1;
  Needs needs;
  int64_t bytesReported = 0;
  for (;;) {
    if (!readFixedField(source)) break;
    // One comparison a record; the report itself comes once a block.
    if (source.bytesRead != bytesReported) {
      bytesReported = source.bytesRead;
      progress.particleBytesRead(bytesReported);
    }
    if (source.lineLength < 2) failShortDataLine(source);

    const bool stored = j <= table.particleSlots && r <= table.realizationSlots;
    float* dose = stored ? &doseAt(table, j, r) : &spareDose;
    char* name = stored ? nameAt(table, j, r) : spareName;
    record[13] = realDestination(*dose);
    record[15] = textDestination(name, particleNameLength);
    readStatement(reader, record);

    if (j == 1) {
      referenceX = numbers[0];
      referenceY = numbers[1];
      referenceZ = numbers[2];
      j = 2;
    } else if (numbers[0] == referenceX && numbers[1] == referenceY && numbers[2] == referenceZ) {
      // This record opens the next realization: it was read into the slot
      // after the last particle and moves to slot 1 of the next column.
      if (r <= table.realizationSlots) countOf(table, r) = j - 1;
      needs.slots = std::max(needs.slots, j);
      progress.realizationClosed(r, j - 1, false);
      ++r;
      if (r <= table.realizationSlots && table.particleSlots >= 1) {
        doseAt(table, 1, r) = *dose;
        std::memcpy(nameAt(table, 1, r), name, particleNameLength);
      }
      j = 2;
    } else {
      ++j;
    }
  }
  if (r <= table.realizationSlots) countOf(table, r) = j - 1;
  progress.realizationClosed(r, j - 1, true);
  needs.slots = std::max(needs.slots, j - 1);
  needs.realizations = r;
  if (needs.slots > table.particleSlots || needs.realizations > table.realizationSlots)
    refuseCapacities(source, table, needs);
  table.realizations = r;
}
