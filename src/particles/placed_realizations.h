// How a parallel read hands on each realization as soon as its doses are in
// the table, so that whoever reads the file can work on it while the rest of
// the file is still read, on the reading's own threads, without the reader
// knowing what is done with it. What is worked out this way must be kept
// aside until the read has ended well: the read may still fail after it.
#pragma once

#include <cstdint>

class PlacedRealizations {
 public:
  // How many tasks each realization is handed on in, `part` 0 to parts - 1
  // below: several evaluations of one realization (a study's organisms)
  // then run on several threads at once, and the file's last realization,
  // which the read hands on only at its end, costs the time of one.
  virtual int32_t parts() const { return 1; }

  // Realization `realization` holds `count` particles whose doses (and
  // weights) stand in slots 1 to count of the table, and no later record of
  // the file changes them. Called once at most for each realization and
  // part, in no particular order, on any of the reading's threads, several
  // at once; each call is a task of the read, which ends only when every
  // call has returned. Only realizations within the table's extents are
  // handed on. May not throw.
  virtual void realizationPlaced(int32_t realization, int32_t count, int32_t part) = 0;

 protected:
  ~PlacedRealizations() = default;
};
