// The tasks of a parallel read, in the order the threads take them: the
// scan of each range (range_lines.h, range_scan.h), the placing of its doses
// once the prefix over the ranges up to it is known (range_prefix.h,
// range_place.h), and, where the reading hands them on
// (placed_realizations.h), the evaluation of each realization once all its
// doses are placed. All three share one pool of threads, so that no thread
// idles while any of them is left: a place first, since it frees its
// range's doses and makes realizations ready, then an evaluation, then the
// next scan. This is the schedule alone, without threads or locks: the
// driver (parallel_reader.cpp) calls it under its lock, and a test can step
// it by hand.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "particles/parallel/range_prefix.h"

// The ranges of use to the scan: those before `useful`. A range that stops
// makes every range after it of no use; a failed report, every range. The
// scanning threads read it at every line, without a lock.
struct UsefulRanges {
  std::atomic<std::size_t> useful;
  bool of(std::size_t range) const { return range < useful.load(std::memory_order_relaxed); }
  void noneAfter(std::size_t range) {
    std::size_t seen = useful.load(std::memory_order_relaxed);
    while (range + 1 < seen && !useful.compare_exchange_weak(seen, range + 1)) {
    }
  }
  void none() { useful.store(0, std::memory_order_relaxed); }
};

enum class ReadTaskKind : uint8_t {
  Scan,      // the range's lines into scans[range]
  Place,     // scans[range]'s doses into the table, from prefix().starts[range]
  Evaluate,  // the realizations [first, end)
  Wait,      // none is ready, but tasks still run that may make one
  Done,      // none is left, nor will be
};

struct ReadTask {
  ReadTaskKind kind = ReadTaskKind::Wait;
  std::size_t range = 0;
  int32_t first = 0;
  int32_t end = 0;
  // The count of realization `first` where it is the last one, which the
  // file's end closes and the table does not count yet; -1 otherwise, the
  // counts being the table's.
  int32_t lastCount = -1;
  int32_t part = 0;  // of each realization's work (PlacedRealizations::parts)
};

// Realizations are evaluated in tasks of about this many doses at least, so
// that a file of tiny realizations costs few tasks.
inline constexpr int64_t evaluationTaskDoses = 65536;

class ReadSchedule {
 public:
  // The ranges of `scans`, read in `useful`, into a table of the given
  // extents, closing a realization every closeEvery records (0: at the
  // scans' closings); realizations are handed on for evaluation in
  // `evaluationParts` tasks each (0: not handed on).
  ReadSchedule(const std::vector<RangeScan>& scans, const UsefulRanges& useful, int32_t closeEvery,
               int32_t particleSlots, int32_t realizationSlots, int32_t evaluationParts);

  // The next task, which the caller runs and ends with one of the calls
  // below.
  ReadTask next();

  // scans[range] is complete. Adds the ranges scanned from the prefix's end
  // on to it, in file order; true when this grew the prefix.
  bool scanned(std::size_t range);
  void placed(std::size_t range);
  void evaluated();

  // Drops every task not yet taken; no more are made. What runs still ends.
  void abandon();

  // The prefix over the ranges scanned from the first on, as far as it has
  // got: once the schedule is done, over every range of use.
  const RangePrefix& prefix() const { return prefix_; }
  // The ranges in the prefix.
  std::size_t rangesInPrefix() const { return prefix_.starts.size(); }

 private:
  // Counts realization r's ranges placed, and hands it on once all are.
  void placedIn(int32_t realization);
  void release(int32_t realization);
  int32_t countOf(int32_t realization) const;

  const std::vector<RangeScan>& scans_;
  const UsefulRanges& useful_;
  const int32_t particleSlots_;
  const int32_t realizationSlots_;
  const int32_t parts_;
  bool abandoned_ = false;
  int running_ = 0;  // tasks taken and not yet ended
  std::size_t nextScan_ = 0;
  std::vector<char> scanned_;  // of each range
  RangePrefix prefix_;
  // Of each range in the prefix: the realizations closed before it and
  // after it.
  std::vector<int32_t> closedBefore_;
  std::vector<int32_t> closedAfter_;
  // Of each realization from 1 to the open one: the ranges that hold its
  // doses (the one whose record closed the realization before it, which
  // stands in its slot 1, to the one of its own closing record), 0 while
  // that is not yet known, and how many of them have been placed.
  std::vector<int32_t> rangesOf_;
  std::vector<int32_t> placedOf_;
  std::size_t openSince_ = 0;  // the first range of the open realization
  bool complete_ = false;      // the prefix holds every range and ends the file
  std::deque<std::size_t> places_;
  // Runs [first, end) of realizations ready to be evaluated.
  struct Run {
    int32_t first;
    int32_t end;
  };
  std::deque<Run> evaluations_;
  // The front run's realizations up to runEnd_ are handed on in part
  // runPart_ next, each part of the same ones.
  int32_t runPart_ = 0;
  int32_t runEnd_ = 0;
  int32_t lastReady_ = 0;  // the last realization, ready; 0 for none
  int32_t lastPart_ = 0;   // its part handed on next
};
