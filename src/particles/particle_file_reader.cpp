// Record by record: each record line is first tried as a plain record
// (plain_record.h), its dose read straight into its slot; any other line is read by
// the record's free-form statement, which gives the same values for a plain
// line and handles every other form. The parallel reader reads what it can
// of a large file and hands the rest to the loop here, with the state it
// worked out for the line where it stopped.
#include "particles/particle_file_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/cpu_features.h"
#include "base/fatal_error.h"
#include "input/free_form_reader.h"
#include "input/reader_diagnostics.h"
#include "particles/parallel/parallel_reader.h"
#include "particles/plain_line.h"
#include "particles/plain_record.h"
#include "particles/record_format.h"
#include "particles/record_loop.h"
#include "particles/record_state.h"

namespace {

[[noreturn]] void refuseCapacities(const LineSource& source, const DoseTable& table,
                                   int32_t neededSlots, int32_t neededRealizations) {
  std::string reason;
  if (neededSlots > table.particleSlots)
    reason = "the particle capacity " + std::to_string(table.particleSlots) +
             " is too small: this file needs " + std::to_string(neededSlots);
  if (neededRealizations > table.realizationSlots) {
    if (!reason.empty()) reason += "; ";
    reason += "the realization capacity " + std::to_string(table.realizationSlots) +
              " is too small: this file needs " + std::to_string(neededRealizations);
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

[[gnu::noinline, gnu::cold]] void noteJoinedRecord(const LineSource& source, RecordState& state) {
  if (state.joinedLines++ == 0) state.firstJoinedLine = source.lineNumber;
}

// A record's statement read on one line, or from `line` on to another:
// where the line it ended on holds a record's "((", that record was read
// as this one's values (its texts, as a rule) and is lost; otherwise a
// further record may follow this one on its line, after its numbers.
[[gnu::noinline, gnu::cold]] void noteRecordsOfStatement(const LineSource& source, int64_t line,
                                                         RecordState& state) {
  const char* const end = source.line + source.lineLength;
  if (source.lineNumber == line) {
    if (source.lineLength > recordLeadLength &&
        plainRecord::holdsFurtherRecord(source.line + recordLeadLength, end))
      noteJoinedRecord(source, state);
  } else if (plainRecord::holdsFurtherRecord(source.line, end)) {
    if (state.recordsReadAsTexts++ == 0) state.firstLineOfTexts = line;
  }
}

// `at`: the dose's number in the current line, or nullptr where the
// record's statement read it.
[[gnu::noinline, gnu::cold]] void impossibleDose(const LineSource& source, const char* at,
                                                 float dose, ImpossibleDoses doses,
                                                 RecordState& state) {
  if (doses == ImpossibleDoses::Refused)
    throw at != nullptr ? notADose(source, at) : notADoseOnLine(source, dose);
  if (state.impossibleDoses++ == 0) {
    state.firstImpossibleDoseLine = source.lineNumber;
    state.firstImpossibleDose = dose;
  }
}

// The default layout's records for the record loop (record_loop.h): a
// plain record read straight, any other line by the record's free-form
// statement. Of a record's values the position and the dose are kept; the
// statement's other values are never read (record_state.h).
template <NamelessRecords nameless>
class DefaultRecords {
 public:
  DefaultRecords(LineSource& source, ImpossibleDoses doses, RecordState& state) : doses_(doses) {
    reader_.source = &source;
    for (int i = 0; i < numbersBeforeDose; ++i) record_[i] = realDestination(state.numbers[i]);
    record_[shortTextValue] = textDestination(state.shortText, shortTextLength);
    record_[nameValue] = textDestination(spareName_, particleNameLength);
  }

  // A line of the solver's own form is read as it is found (plain_line.h),
  // any other cut and read by `read`.
  [[gnu::always_inline]] bool next(LineSource& source) {
    if (shaped_) {
      const UnreadBytes unread = unreadBytes(source);
      const char* lineFeed = nullptr;
      read_ = unread.begin != nullptr &&
              readPlainLine(unread.begin, unread.dataEnd, unread.readable, plain_, lineFeed);
      if (read_) {
        takeLine(source, lineFeed);
        source.position = recordLeadLength;
        source.continueInLine = true;
        return true;
      }
    }
    return readFixedField(source);
  }

  [[gnu::always_inline]] bool read(LineSource& source, float& dose, float& /*weight*/,
                                   float& /*time*/, RecordState& state) {
    if (!read_ && source.lineLength < recordLeadLength) failShortDataLine(source);
    // readPlainRecord<nameless> written out: so the loop compiles to no
    // more instructions a solver's record than before lines without a name
    // were read (callgrind), in either reading.
    if (read_ ||
        plainRecord::readLine<NamelessRecords::NameFromNextLine>(source.line, source.lineLength,
                                                                 plain_) ||
        (nameless == NamelessRecords::Whole &&
         plainRecord::readWithoutName(source.line, source.lineLength, plain_))) {
      std::memcpy(state.numbers, plain_.position, sizeof plain_.position);
      dose = plain_.dose;
      if (plain_.joined) noteJoinedRecord(source, state);
      if (!isDose(dose)) impossibleDose(source, plain_.doseAt, dose, doses_, state);
    } else {
      record_[doseValue] = realDestination(dose);
      const int64_t line = source.lineNumber;
      readStatement(reader_, record_);
      noteRecordsOfStatement(source, line, state);
      if (!isDose(dose)) impossibleDose(source, nullptr, dose, doses_, state);
    }
    return true;
  }

  void start(RecordState& state) const {
    std::memcpy(state.reference, state.numbers, sizeof state.reference);
  }
  bool closes(const RecordState& state, int32_t /*slot*/) const {
    return atReference(state, state.numbers);
  }

 private:
  ImpossibleDoses doses_;
  FreeFormReader reader_;
  bool shaped_ = vectorLevel() != VectorLevel::Scalar;
  bool read_ = false;  // the current line's record is read into plain_
  PlainRecord plain_;
  // Every name is read into this, which nothing reads.
  char spareName_[particleNameLength] = {};
  Destination record_[recordValueCount];
};

// Each reading's record loop a function of its own, as the compiler lays
// out the loop best alone (bench/run).
template <NamelessRecords nameless>
[[gnu::noinline]] void readDefaultRecords(LineSource& source, DoseTable& table,
                                          RealizationProgress& progress, ImpossibleDoses doses,
                                          RecordState& state) {
  DefaultRecords<nameless> records(source, doses, state);
  readRecordsOf(records, source, table, progress, state);
}

}  // namespace

bool readFixedField(LineSource& source) {
  if (!nextLine(source)) return false;
  source.position = std::min<std::size_t>(recordLeadLength, source.lineLength);
  source.continueInLine = true;
  return true;
}

void readParticleFile(LineSource& source, DoseTable& table, RealizationProgress& progress,
                      const ParallelReading& parallel) {
  // The header lines are taken unread, as two statements without
  // destinations would take them, and passed over without being kept.
  for (int header = 0; header < headerLineCount; ++header)
    if (!skipLine(source)) failHeaderMissing(source);
  RecordState state;
  readParticleRecords(source, table, progress, parallel, ImpossibleDoses::Refused,
                      NamelessRecords::NameFromNextLine, state);
}

void readParticleRecords(LineSource& source, DoseTable& table, RealizationProgress& progress,
                         const ParallelReading& parallel, ImpossibleDoses doses,
                         NamelessRecords nameless, RecordState& state) {
  if (!readInParallel(source, table, progress, parallel, nameless, state)) {
    if (nameless == NamelessRecords::Whole)
      readDefaultRecords<NamelessRecords::Whole>(source, table, progress, doses, state);
    else
      readDefaultRecords<NamelessRecords::NameFromNextLine>(source, table, progress, doses, state);
  }
  closeLastRealization(source, table, progress, state);
}

void closeLastRealization(const LineSource& source, DoseTable& table, RealizationProgress& progress,
                          const RecordState& state) {
  const int32_t r = state.realization;
  const int32_t j = state.slot;
  if (r <= table.realizationSlots) countOf(table, r) = j - 1;
  progress.realizationClosed(r, j - 1, true);
  const int32_t neededSlots = std::max(state.neededSlots, j - 1);
  if (neededSlots > table.particleSlots || r > table.realizationSlots)
    refuseCapacities(source, table, neededSlots, r);
  table.realizations = r;
}
