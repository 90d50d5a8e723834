/*
 * Resolves the chosen columns against the file's header, then fills the table with the records
 * that follow. The format is settled before any record is read; a parallel read is tried first,
 * and the record loop takes over where that returns false. Both work on the same ColumnFormat,
 * ColumnSplit and RecordState, so the second can go on from what the first left. ColumnRecords
 * fits the line scanners to the loop: a line is found, its values are taken, and the split is then
 * decided from the record just read.
 */
#include "particles/column_reader.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "base/cpu_features.h"
#include "base/fatal_error.h"
#include "input/reader_diagnostics.h"
#include "particles/column_line.h"
#include "particles/column_split.h"
#include "particles/parallel/parallel_reader.h"
#include "particles/plain_record.h"
#include "particles/record_loop.h"
#include "particles/record_state.h"

namespace {

[[noreturn]] void refuseColumn(const ColumnHeader& header, const std::string& what,
                               const std::string& choice, const std::string& path) {
  throw FatalError{FailureKind::UnknownColumn, path,
                   "the " + what + " column \"" + choice + "\" is none of the file's " +
                       std::to_string(header.numbers) + ": " + columnList(header)};
}

// Kept out of line so that the always-inlined read carries only a call for its failures.
[[noreturn, gnu::noinline, gnu::cold]] void failRecord(const LineSource& source,
                                                       const ColumnRecord& record,
                                                       const ColumnFormat& format) {
  switch (record.fault) {
    case ColumnFault::NotARecord: throw notARecord(source, record.at);
    case ColumnFault::FewerNumbers:
      throw fewerNumbers(source, record.at, record.count, format.numbers);
    case ColumnFault::NotANumber:
      throw numberFault(source, record.at, record.token, NumberUse::Real);
    case ColumnFault::MoreNumbers: throw moreNumbers(source, record.at, format.numbers);
    case ColumnFault::NotAWeight: throw notAWeight(source, record.at);
    case ColumnFault::NotADose: throw notADose(source, record.at);
    // Both leave the switch for the throw below it, so every path throws, as [[noreturn]] demands.
    case ColumnFault::NotClosed:
    case ColumnFault::None: break;
  }
  throw recordNotClosed(source, record.at);
}

// The solver's own format for the record loop (record_loop.h): one record
// a line, lines that belong to such a file passed over, realizations split
// by the rule.
class ColumnRecords {
 public:
  ColumnRecords(const ColumnFormat& format, ColumnSplit& split)
      : format_(format), split_(split), plan_(columnPlanOf(format)) {}

  // A whole record of the solver's form is read as it is found
  // (column_line.h), any other line cut and read by `read`.
  [[gnu::always_inline]] bool next(LineSource& source) {
    if (shaped_) {
      const UnreadBytes unread = unreadBytes(source);
      const char* lineFeed = nullptr;
      // Set afresh for each line tried: true lets read() skip the scan, false sends the same
      // unread bytes through nextLine and readColumnRecord, which tells passed lines from faults.
      read_ = unread.begin != nullptr && readColumnLine(unread.begin, unread.dataEnd,
                                                        unread.readable, plan_, record_, lineFeed);
      if (read_) {
        takeLine(source, lineFeed);
        return true;
      }
    }
    return nextLine(source);
  }

  [[gnu::always_inline]] bool read(LineSource& source, float& dose, float& weight, float& time,
                                   RecordState& /*state*/) {
    const ColumnLine line =
        read_ ? ColumnLine::Record
              : readColumnRecord(source.line, source.lineLength, format_, record_);
    if (line == ColumnLine::Passed) return false;
    if (line == ColumnLine::Fault) failRecord(source, record_, format_);
    // A record without a name is whole to the scanner, but an empty reference name would match
    // every other nameless record and open a realization at each.
    if (split_.rule == SplitRule::Name && record_.nameLength == 0)
      throw nameMissing(source, record_.name);
    dose = record_.dose;
    weight = record_.weight;
    time = record_.time;
    return true;
  }

  // Called while record_ still holds the file's first record, since its name points into the line;
  // startSplit copies it.
  void start(RecordState& state) { startSplit(split_, state, record_); }
  bool closes(const RecordState& state, int32_t slot) const {
    return startsRealization(split_, state, record_, slot);
  }

 private:
  const ColumnFormat& format_;
  ColumnSplit& split_;
  ColumnPlan plan_;
  bool shaped_ = vectorLevel() != VectorLevel::Scalar;
  bool read_ = false;  // the current line's record is read into record_
  // Reused from line to line: readColumnRecord writes the weight only where a weight column is
  // chosen, so otherwise the initial 1 stands.
  ColumnRecord record_;
};

}  // namespace

bool parseSplitRule(const std::string& text, ColumnReading& reading) {
  if (text == "position" || text == "name") {
    reading.split = text == "name" ? SplitRule::Name : SplitRule::Position;
    reading.splitCount = 0;
    return true;
  }
  const std::string prefix = "count:";
  // At most ten digits pass, so count stays below 10^10 and cannot overflow int64_t before the
  // range check: "count:2147483647" is taken, "count:2147483648" refused there. Leading zeros
  // count as digits.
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

ColumnFormat columnFormatOf(const ColumnHeader& header, const ColumnReading& reading,
                            const std::string& path) {
  requireColumnCount(header, path);
  ColumnFormat format;
  format.numbers = header.numbers;
  format.dose = findColumn(header, reading.dose);
  if (format.dose < 0) refuseColumn(header, "dose", reading.dose, path);
  // Left empty, the choice keeps the format's default of -1, which no column index equals.
  if (!reading.weight.empty()) {
    format.weight = findColumn(header, reading.weight);
    if (format.weight < 0) refuseColumn(header, "weight", reading.weight, path);
  }
  if (!reading.time.empty()) {
    format.time = findColumn(header, reading.time);
    if (format.time < 0) refuseColumn(header, "time", reading.time, path);
  }
  // Only this rule compares coordinates; under the others x, y and z are merely checked, unless
  // chosen as a column.
  format.position = reading.split == SplitRule::Position;
  format.firstHeaderLine = header.firstLine;
  format.secondHeaderLine = header.secondLine;
  return format;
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
  const ColumnFormat format = columnFormatOf(header, reading, source.path);
  ColumnSplit split{reading.split, reading.splitCount, {}};
  // False means either that nothing was placed or that the read stopped at a line; the source then
  // stands at the first record not yet placed, with state to match.
  if (!readColumnsInParallel(source, table, progress, parallel, format, split, state)) {
    ColumnRecords records(format, split);
    readRecordsOf(records, source, table, progress, state);
  }
  // No later record closes the last realization, whichever way the file was read.
  closeLastRealization(source, table, progress, state);
}
