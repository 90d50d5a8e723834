// What the reading of a particle file's records carries from one record to
// the next: the reader's own values, which a null value in a record leaves as
// the record before gave them, the reference position, the realization r and
// slot j that the next record fills, and the largest count of slots a
// realization has needed. The record-by-record reader keeps it as it goes.
//
// The hand-over is the subtle part. The parallel reader never holds this
// state record by record: from its prefix over the ranges it works out the state the
// record-by-record reader would have had after the last record it stored,
// and that reader then goes on at the line after it as if it had read every
// record before itself. That is sound only while these hold:
// - Of the reader's own values only the position is ever read (to compare
//   with the reference position; a null position value keeps the record
//   before's). The ten further numbers and the short text are destinations
//   of the statement and never used, so neither a plain record nor a
//   hand-over sets them; a change that reads them must set them there too.
// - r, j and the needed slots are the prefix's, counting each closing
//   record as closeRealization (realization_closing.h) counts it.
// - The scan has reported the realizations closed before the hand-over
//   point and the bytes of the ranges it read whole; the reader that goes
//   on reports nothing up to what was reported.
#pragma once

#include <cstdint>

#include "particles/record_format.h"

struct RecordState {
  float numbers[numbersBeforeDose] = {};  // x, y, z and the ten further numbers
  char shortText[shortTextLength] = {' ', ' ', ' ', ' ', ' '};
  float reference[positionValueCount] = {};
  int32_t realization = 1;
  int32_t slot = 1;
  int32_t neededSlots = 0;
  // How far the progress has been reported: a parallel read reports what
  // its scan found, and the reader that goes on after it reports nothing
  // twice.
  int32_t realizationsReported = 0;
  int64_t bytesReported = 0;
  // What the reading met without stopping, for its warnings: record lines
  // that hold a further record, records whose statement went on to read
  // its texts from a line that holds a record (which is then not read), and
  // doses that cannot be (read as written where the reading takes them).
  // Lines from 1, 0 for none.
  int64_t joinedLines = 0;
  int64_t firstJoinedLine = 0;
  int64_t recordsReadAsTexts = 0;
  int64_t firstLineOfTexts = 0;  // the line of the record that read them
  int64_t impossibleDoses = 0;
  int64_t firstImpossibleDoseLine = 0;
  float firstImpossibleDose = 0.0f;
};

inline bool atReference(const RecordState& state, const float* position) {
  // Exact comparison of single-precision values: -0.0 equals 0.0, nothing is
  // tolerated.
  return position[0] == state.reference[0] && position[1] == state.reference[1] &&
         position[2] == state.reference[2];
}
