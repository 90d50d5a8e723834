#include "particles/column_reader.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "base/fatal_error.h"
#include "input/reader_diagnostics.h"
#include "particles/column_split.h"
#include "particles/parallel_reader.h"
#include "particles/plain_record.h"
#include "particles/realization_closing.h"
#include "particles/record_state.h"

namespace {

[[noreturn]] void refuseColumn(const ColumnHeader& header, const std::string& what,
                               const std::string& choice, const std::string& path) {
  throw FatalError{FailureKind::UnknownColumn, path,
                   "the " + what + " column \"" + choice + "\" is none of the file's " +
                       std::to_string(header.numbers) + ": " + columnList(header)};
}

[[noreturn, gnu::noinline, gnu::cold]] void failRecord(const LineSource& source,
                                                       const ColumnRecord& record,
                                                       const ColumnLayout& layout) {
  switch (record.fault) {
    case ColumnFault::NotARecord: throw notARecord(source, record.at);
    case ColumnFault::FewerNumbers:
      throw fewerNumbers(source, record.at, record.count, layout.numbers);
    case ColumnFault::NotANumber:
      throw numberFault(source, record.at, record.token, NumberUse::Real);
    case ColumnFault::MoreNumbers: throw moreNumbers(source, record.at, layout.numbers);
    case ColumnFault::NotAWeight: throw notAWeight(source, record.at);
    case ColumnFault::NotADose: throw notADose(source, record.at);
    case ColumnFault::NotClosed:
    case ColumnFault::None: break;
  }
  throw recordNotClosed(source, record.at);
}

// Performance-critical (bench/run --dose): the loop over every record of a
// file read on one thread.
void readColumnRecords(LineSource& source, DoseTable& table, RealizationProgress& progress,
                       const ColumnLayout& layout, const ColumnReading& reading, ColumnSplit& split,
                       RecordState& state) {
  float spareDose = 0.0f;
  float spareWeight = 1.0f;
  const bool weighted = layout.weight >= 0 && table.weights != nullptr;
  int32_t& r = state.realization;
  int32_t& j = state.slot;
  int64_t bytesReported = state.bytesReported;
  ColumnRecord record;
  while (nextLine(source)) {
    if (source.bytesRead > bytesReported) {
      bytesReported = source.bytesRead;
      progress.particleBytesRead(bytesReported);
    }
    const ColumnLine line = readColumnRecord(source.line, source.lineLength, layout, record);
    if (line == ColumnLine::Passed) continue;
    if (line == ColumnLine::Fault) failRecord(source, record, layout);
    if (reading.split == SplitRule::Name && record.nameLength == 0)
      throw nameMissing(source, record.name);

    const bool stored = j <= table.particleSlots && r <= table.realizationSlots;
    const std::size_t slot = stored ? slotIndex(table, j, r) : 0;
    float& dose = stored ? table.doses[slot] : spareDose;
    float& weight = stored && weighted ? table.weights[slot] : spareWeight;
    dose = record.dose;
    weight = record.weight;

    if (j == 1) {
      startSplit(split, state, record);
      j = 2;
    } else if (startsRealization(split, state, record, j)) {
      const int32_t count = closeRealization(table, r, j, state.neededSlots, dose, weight);
      if (r - 1 > state.realizationsReported) progress.realizationClosed(r - 1, count, false);
    } else {
      ++j;
    }
  }
}

}  // namespace

bool parseSplitRule(const std::string& text, ColumnReading& reading) {
  if (text == "position" || text == "name") {
    reading.split = text == "name" ? SplitRule::Name : SplitRule::Position;
    reading.splitCount = 0;
    return true;
  }
  const std::string prefix = "count:";
  if (text.compare(0, prefix.size(), prefix) != 0 || text.size() == prefix.size() ||
      text.size() > prefix.size() + 10)
    return false;
  int64_t count = 0;
  for (std::size_t i = prefix.size(); i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    count = count * 10 + (text[i] - '0');
  }
  if (count < 1 || count > std::numeric_limits<int32_t>::max()) return false;
  reading.split = SplitRule::Count;
  reading.splitCount = static_cast<int32_t>(count);
  return true;
}

std::string splitRuleText(const ColumnReading& reading) {
  switch (reading.split) {
    case SplitRule::Name: return "name";
    case SplitRule::Count: return "count:" + std::to_string(reading.splitCount);
    case SplitRule::Position: break;
  }
  return "position";
}

ColumnLayout columnLayoutOf(const ColumnHeader& header, const ColumnReading& reading,
                            const std::string& path) {
  requireColumnCount(header, path);
  ColumnLayout layout;
  layout.numbers = header.numbers;
  layout.dose = findColumn(header, reading.dose);
  if (layout.dose < 0) refuseColumn(header, "dose", reading.dose, path);
  if (!reading.weight.empty()) {
    layout.weight = findColumn(header, reading.weight);
    if (layout.weight < 0) refuseColumn(header, "weight", reading.weight, path);
  }
  layout.position = reading.split == SplitRule::Position;
  layout.firstHeaderLine = header.firstLine;
  layout.secondHeaderLine = header.secondLine;
  return layout;
}

void readColumnFile(LineSource& source, DoseTable& table, RealizationProgress& progress,
                    const ColumnReading& reading, const ParallelReading& parallel) {
  const ColumnHeader header = readColumnHeader(source);
  RecordState state;
  readColumnRecordsAfter(header, source, table, progress, reading, parallel, state);
}

void readColumnRecordsAfter(const ColumnHeader& header, LineSource& source, DoseTable& table,
                            RealizationProgress& progress, const ColumnReading& reading,
                            const ParallelReading& parallel, RecordState& state) {
  const ColumnLayout layout = columnLayoutOf(header, reading, source.path);
  ColumnSplit split{reading.split, reading.splitCount, {}};
  if (!readColumnsInParallel(source, table, progress, parallel, layout, split, state))
    readColumnRecords(source, table, progress, layout, reading, split, state);
  closeLastRealization(source, table, progress, state);
}
