/*
 * Reads a whole particle file into the dose table and turns what the reading met without stopping
 * into warnings. The column header is read first, since both readings go on from the line after it
 * and the default one is judged against its names. One RecordState then passes through the chosen
 * reader and gathers the tallies that the warnings are built from at the end. A fault leaves as
 * FatalError before those are added.
 */
#include "particles/sample_file_reader.h"

#include <string>

#include "base/fatal_error.h"
#include "particles/record_format.h"

namespace {

// The default reading's dose among the record's numbers, from 1.
constexpr int32_t defaultDoseNumber = doseValue + 1;

// Finds "dose" anywhere in the name, whatever its case: setting bit 0x20 turns "D" into "d". The
// bound is written i + 4 so that a name shorter than four characters cannot wrap the unsigned
// size.
bool namesADose(const std::string& name) {
  for (std::size_t i = 0; i + 4 <= name.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < 4 && same; ++k) same = (name[i + k] | 0x20) == "dose"[k];
    if (same) return true;
  }
  return false;
}

// The faults that reading the wrong column as the dose could explain; only these get the advice on
// --dose.
bool isValueFault(FailureKind kind) {
  return kind == FailureKind::ValueSyntaxError || kind == FailureKind::ValueConversionError ||
         kind == FailureKind::EndOfFileDuringRead || kind == FailureKind::EndOfLineDuringRead;
}

std::string counted(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void warnOfTheRecords(const LineSource& source, const RecordState& state, Warnings& warnings) {
  if (state.joinedLines > 0) {
    std::string text = "a further record \"((\" follows the record on this line and is not read";
    // The first line is the one the warning points at, so it is left out of the count: 3 joined
    // lines give "2 more lines hold".
    if (state.joinedLines > 1)
      text += "; " + counted(state.joinedLines - 1, "more line holds", "more lines hold") +
              " two records";
    warnings.push_back({text, source.path, state.firstJoinedLine});
  }
  if (state.recordsReadAsTexts > 0)
    warnings.push_back(
        {"the record on this line ends before its two texts and takes them from the next line, "
         "whose own record is not read: " +
             counted(state.recordsReadAsTexts, "record is", "records are") +
             " read as another record's texts; --dose reads the file as one record a line",
         source.path, state.firstLineOfTexts});
  if (state.impossibleDoses > 0) {
    // NaN is the one value unequal to itself, and is tested first because it would also fail the
    // comparison with zero.
    const float first = state.firstImpossibleDose;
    // A number token is never NaN nor infinite; a value read otherwise may be.
    const std::string what = first != first ? "NaN" : first < 0.0f ? "negative" : "infinite";
    const bool one = state.impossibleDoses == 1;
    warnings.push_back({counted(state.impossibleDoses, "dose is ", "doses are ") + what +
                            (one ? ", on this line; it is" : ", the first on this line; they are") +
                            " read as written, though no dose can be " + what,
                        source.path, state.firstImpossibleDoseLine});
  }
}

bool holdsARecord(const DoseTable& table) {
  for (int32_t r = 1; r <= table.realizations; ++r)
    if (countOf(table, r) > 0) return true;
  return false;
}

}  // namespace

// Empty where the header gives no reason to doubt the default reading: it names no columns, or
// exactly 14 with "dose" in the last. With 12 names the count is the objection; with 16 the advice
// comes even if the 14th is a dose.
std::string defaultDoseAdvice(const ColumnHeader& header) {
  if (!namesColumns(header)) return "";
  const int32_t named = namedColumns(header);
  const std::string advice =
      ": name the dose column with --dose (uvred --columns FILE lists the columns)";
  if (named < defaultDoseNumber)
    return "the header names " + std::to_string(named) +
           " columns, while the default reading takes a 14th number as the dose" + advice;
  const std::string dose = columnName(header, defaultDoseNumber - 1);
  if (named == defaultDoseNumber && namesADose(dose)) return "";
  return "the header names " + std::to_string(named) + " columns, the 14th \"" + dose +
         "\", which the default reading takes as the dose" + advice;
}

ColumnHeader readSampleFile(LineSource& source, DoseTable& table, RealizationProgress& progress,
                            const SampleFileReading& reading, Warnings& warnings) {
  ColumnHeader header = readColumnHeader(source);
  RecordState state;
  if (reading.columns != nullptr) {
    readColumnRecordsAfter(header, source, table, progress, *reading.columns, reading.parallel,
                           state);
  } else {
    // Worked out before the read, because it serves either a failed read, as part of the fault's
    // reason, or a successful one, as a warning on the last header line.
    const std::string advice = defaultDoseAdvice(header);
    try {
      readParticleRecords(source, table, progress, reading.parallel, reading.doses,
                          reading.nameless, state);
    } catch (FatalError& error) {
      // Caught by reference and rethrown with a bare throw, so the caller gets this same error
      // with the longer reason.
      if (!advice.empty() && isValueFault(error.kind)) error.reason += "; " + advice;
      throw;
    }
    if (!advice.empty()) warnings.push_back({advice, source.path, headerLineCount});
  }
  // Only the filled table can tell whether there was a record, so this waits for the read to end.
  if (reading.recordsRequired && !holdsARecord(table))
    throw FatalError{FailureKind::EndOfFileDuringRead, source.path,
                     "the file holds no record after its header lines"};
  warnOfTheRecords(source, state, warnings);
  if (const BytesAfterEndMark unread = bytesAfterEndMark(source); unread.count > 0)
    warnings.push_back(
        {"the line 0x1A ends the file here, as it always does, and " +
             std::string(unread.exact ? "the " : "at least ") +
             counted(unread.count, "byte", "bytes") +
             (unread.count == 1 ? " after it is not read" : " after it are not read"),
         source.path, source.endMarkLine});
  return header;
}
