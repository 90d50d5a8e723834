// What the reading of a particle file's records carries from one record to
// the next: the reader's own values, which a null value in a record leaves as
// the record before gave them, the reference position, the realization r and
// slot j that the next record fills, and the largest count of slots a
// realization has needed. The sequential reader keeps it record by record;
// the parallel reader works it out for the line where it hands over to the
// sequential one. Of the reader's own values only the position is ever read
// (to compare with the reference position); the ten further numbers and
// the short text are destinations of the statement and never used, so
// neither a plain record nor a hand-over sets them.
#pragma once

#include <cstdint>

struct RecordState {
  float numbers[13] = {};  // x, y, z and the ten further numbers
  char shortText[5] = {' ', ' ', ' ', ' ', ' '};
  float reference[3] = {};
  int32_t realization = 1;
  int32_t slot = 1;
  int32_t neededSlots = 0;
  // How far the progress has been reported: a parallel read reports what
  // its first pass found, and may then hand over at an earlier record (a
  // block that could not be read again), from which nothing is reported
  // twice.
  int32_t realizationsReported = 0;
  int64_t bytesReported = 0;
};

inline bool atReference(const RecordState& state, const float* position) {
  // Exact comparison of single-precision values: -0.0 equals 0.0, nothing is
  // tolerated.
  return position[0] == state.reference[0] && position[1] == state.reference[1] &&
         position[2] == state.reference[2];
}
