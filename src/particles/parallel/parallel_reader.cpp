// Why the doses are held aside a while: where a range's records go depends
// on every record before it (how many realizations were closed, how far the
// open one has filled), which only the prefix over the ranges tells. So the
// scan reads each range on its own and keeps what the prefix needs (how
// many plain records, which of them close a realization) and their doses
// (and weights), four bytes a record; as soon as the prefix has reached a
// range, its doses are placed in their slots and its copy given back, and
// as soon as a realization's doses are all placed it is handed on
// (placed_realizations.h), each a task of the one pool (read_schedule.h).
// The file is read once.
//
// The doses placed are only those before the first line that is not plain,
// so the record-by-record reader that goes on from there finds the table as
// it would have left it itself. A read that fails is not raised here: its
// line becomes the hand-over point, and that reader reads the line again
// and raises what it meets.
#include "particles/parallel/parallel_reader.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#include "base/os.h"
#include "base/worker_threads.h"
#include "particles/parallel/range_lines.h"
#include "particles/parallel/range_place.h"
#include "particles/parallel/range_prefix.h"
#include "particles/parallel/range_scan.h"
#include "particles/parallel/read_schedule.h"
#include "particles/plain_record.h"
#include "particles/realization_closing.h"

namespace {

// The finest ranges at the end: a few blocks of a range's reads, so that
// threads the machine runs slowly hold the others back by little.
constexpr int64_t smallestRange = int64_t{2} * rangeBlockSize;

constexpr int64_t toTheEnd = std::numeric_limits<int64_t>::max();

struct Ranges {
  int fd = -1;
  int64_t first = 0;            // the records' first byte
  int64_t size = 0;             // of the file, when it was cut
  std::vector<int64_t> starts;  // of each range; the last runs to the end of the file
  int64_t endOf(std::size_t range) const {
    return range + 1 < starts.size() ? starts[range + 1] : toTheEnd;
  }
  // The records a range is likely to hold, at the first record's length.
  std::size_t recordsIn(std::size_t range, int64_t recordBytes) const {
    const int64_t bytes = std::min(endOf(range), size) - starts[range];
    return bytes > 0 ? static_cast<std::size_t>(bytes / std::max<int64_t>(recordBytes, 1)) : 0;
  }
};

// The doses a range keeps are reserved from its size, with this share more
// for records shorter than the first: grown by doubling instead, they
// would cost up to twice their bytes, and as much again while copied.
constexpr std::size_t reserveMargin = 8;

// The plain records of a range: their doses (and weights) and which lie at
// the reference position. Built here and moved out at the end: the scans
// that other threads fill lie side by side. A range of no use gives up.
template <typename Scan>
RangeScan scanRange(const Scan& lineScan, const Ranges& ranges, std::size_t range,
                    int64_t recordBytes, const RecordState& state, const ParallelReading& parallel,
                    bool weighted, bool timed, int fd, RangeLines& lines, UsefulRanges& useful) {
  RangeScan scan;
  scan.stopped = true;
  if (!useful.of(range)) return scan;
  if (parallel.scanning) parallel.scanning(range);
  try {
    const std::size_t expected = ranges.recordsIn(range, recordBytes);
    const std::size_t reserved = expected + expected / reserveMargin + 16;
    scan.doses.reserve(reserved);
    if (weighted) scan.weights.reserve(reserved);
    if (timed) scan.times.reserve(reserved);
    startRange(lines, fd, ranges.first, ranges.starts[range], ranges.endOf(range));
    LineScan record;
    for (;;) {
      if (!useful.of(range)) break;
      LineKind kind;
      if (!nextLineScanned(lineScan, lines, state, record, kind)) {
        scan.stopped = lines.failed;
        break;
      }
      if (kind == LineKind::Stop) break;
      if (kind == LineKind::Record) {
        if (record.closes && lines.lineOffset != ranges.first)
          scan.closings.push_back(scan.records);
        scan.doses.push_back(record.dose);
        if (weighted) scan.weights.push_back(record.weight);
        if (timed) scan.times.push_back(record.time);
        std::memcpy(scan.lastPosition, record.position, sizeof scan.lastPosition);
        ++scan.records;
      }
      scan.endOffset = nextLineOffset(lines);
      ++scan.lines;
    }
  } catch (const std::bad_alloc&) {
    scan.stopped = true;
  }
  if (scan.stopped) useful.noneAfter(range);
  return scan;
}

// The ranges of the records from `first` on, or none where this file is to
// be read record by record.
Ranges cutFile(const LineSource& source, const ParallelReading& parallel, int& threads) {
  Ranges ranges;
  ranges.fd = source.fd;
  ranges.first = unreadOffset(source);
  if (source.byteAtATime || (parallel.cuts.empty() && parallel.threads < 2)) return ranges;
  // Positioned reads need a regular file; a pipe or a FIFO is read record
  // by record.
  const int64_t size = os::fileSize(source.fd);
  if (size < 0) return ranges;
  ranges.size = size;
  if (!parallel.cuts.empty()) {
    threads = std::max(1, parallel.threads);
    ranges.starts.push_back(ranges.first);
    for (const int64_t cut : parallel.cuts)
      ranges.starts.push_back(ranges.first + std::max<int64_t>(cut, 0));
    std::sort(ranges.starts.begin(), ranges.starts.end());
    return ranges;
  }
  if (size <= ranges.first) return ranges;
  threads =
      static_cast<int>(std::min<int64_t>(parallel.threads, (size - ranges.first) / bytesPerThread));
  if (threads < 2) return ranges;
  ranges.starts = cutRangesFinerToTheEnd(ranges.first, size, threads, smallestRange);
  return ranges;
}

// What the scan has found, reported from the calling thread as the read
// goes (after each of its tasks, and each time another thread's task has
// ended while it waits): each realization closed in the prefix, as soon as
// it is known, and the bytes of the ranges read whole, so that the console
// shows the read as far as it has got. What is to be reported is taken
// under the pool's lock, and reported outside it. A report that fails (a
// console that cannot be written) leaves every range of no use, so that
// the other threads give up at their next line, and every task not yet
// begun undone; the failure is raised once they have joined.
class ScanProgress {
 public:
  ScanProgress(const Ranges& ranges, RealizationProgress& progress)
      : ranges_(ranges), progress_(progress) {}

  // With the lock held: what the prefix has found since the last report.
  void take(const ReadSchedule& schedule) {
    const RangePrefix& prefix = schedule.prefix();
    closed_.assign(
        prefix.closedCounts.begin() +
            static_cast<std::ptrdiff_t>(std::min(realizationsReported, prefix.closedCounts.size())),
        prefix.closedCounts.end());
    // The ranges read whole: those in the prefix, but for a stopped last one.
    const std::size_t inPrefix = schedule.rangesInPrefix();
    const std::size_t whole = prefix.stopped ? inPrefix - 1 : inPrefix;
    const std::size_t count = ranges_.starts.size();
    end_ = whole == 0
               ? 0
               : std::min(whole < count ? ranges_.starts[whole] : ranges_.size, ranges_.size);
  }

  // Without it: reports what was taken. False where that failed.
  bool report() {
    if (failure_) return true;
    try {
      for (const int32_t count : closed_) {
        progress_.realizationClosed(static_cast<int32_t>(realizationsReported + 1), count, false);
        ++realizationsReported;
      }
      closed_.clear();
      if (end_ > bytesReported) {
        bytesReported = end_;
        progress_.particleBytesRead(end_);
      }
    } catch (...) {
      failure_ = std::current_exception();
      return false;
    }
    return true;
  }

  void rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

  std::size_t realizationsReported = 0;
  int64_t bytesReported = 0;

 private:
  const Ranges& ranges_;
  RealizationProgress& progress_;
  std::vector<int32_t> closed_;
  int64_t end_ = 0;
  std::exception_ptr failure_;
};

// The descriptor each thread reads with (os::readerFor), the calling
// thread's the file's own; those of the other threads are closed at the
// end, a failed close of a file only read losing nothing.
struct ThreadReaders {
  ThreadReaders(int fd, std::size_t threads) : file(fd), fds(threads, fd) {
    for (std::size_t thread = 1; thread < threads; ++thread) fds[thread] = os::readerFor(fd);
  }
  ~ThreadReaders() {
    for (const int fd : fds)
      if (fd != file) (void)os::closeFile(fd);
  }
  ThreadReaders(const ThreadReaders&) = delete;
  ThreadReaders& operator=(const ThreadReaders&) = delete;
  int file;
  std::vector<int> fds;
};

// Sets the source, and the reader's values in the state, for the
// record-by-record reader to go on after the plain records of `prefix`. Of
// the values a record carries to the next, only the position is ever read:
// a null value in the next record's position keeps the last one's, which the
// scan kept. The ten numbers after it, the short text and the name are
// never read, and the dose of a record goes to its own slot, so nothing of
// the last record is read again.
void handOver(LineSource& source, int64_t first, int64_t headerLines, const RangePrefix& prefix,
              RecordState& state) {
  if (prefix.lines == 0) {
    restartLineSourceAt(source, first, headerLines);
    return;
  }
  std::memcpy(state.numbers, prefix.lastPosition, sizeof prefix.lastPosition);
  restartLineSourceAt(source, prefix.endOffset, headerLines + prefix.lines);
}

// The pool that runs the schedule's tasks: every thread takes the next
// task under the one lock, runs it without, and ends it under the lock
// again, waking the threads that wait for one.
class ReadPool {
 public:
  ReadPool(ReadSchedule& schedule, ScanProgress& found, UsefulRanges& useful)
      : schedule_(schedule), found_(found), useful_(useful) {}

  // Runs tasks on `worker` until none is left; the calling thread, worker
  // 0, reports the progress between them.
  template <typename Run, typename End>
  void work(int worker, const Run& run, const End& end) {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      const ReadTask task = schedule_.next();
      if (task.kind == ReadTaskKind::Done) break;
      if (task.kind == ReadTaskKind::Wait) {
        changed_.wait(hold);
      } else {
        const RangeStart start =
            task.kind == ReadTaskKind::Place ? schedule_.prefix().starts[task.range] : RangeStart{};
        hold.unlock();
        run(task, start, worker);
        hold.lock();
        end(task);
        changed_.notify_all();
      }
      if (worker == 0) report(hold);
    }
  }

  // With the lock held, and after the pool's end.
  void report(std::unique_lock<std::mutex>& hold) {
    found_.take(schedule_);
    hold.unlock();
    const bool reported = found_.report();
    hold.lock();
    if (reported) return;
    useful_.none();
    schedule_.abandon();
    changed_.notify_all();
  }

  std::mutex& lock() { return lock_; }

 private:
  ReadSchedule& schedule_;
  ScanProgress& found_;
  UsefulRanges& useful_;
  std::mutex lock_;
  std::condition_variable changed_;
};

template <typename Scan>
bool readWithScan(const Scan& lineScan, LineSource& source, DoseTable& table,
                  RealizationProgress& progress, const ParallelReading& parallel,
                  RecordState& state) {
  const int64_t headerLines = source.lineNumber;
  int threads = 1;
  const Ranges ranges = cutFile(source, parallel, threads);
  if (ranges.starts.empty()) return false;
  const std::size_t rangeCount = ranges.starts.size();
  threads = static_cast<int>(std::min(static_cast<std::size_t>(threads), rangeCount));
  std::vector<RangeLines> lines(static_cast<std::size_t>(threads));

  // Every range needs the reference position, the first record's.
  startRange(lines[0], ranges.fd, ranges.first, ranges.first, toTheEnd);
  if (!nextRangeLine(lines[0]) || !lineScan.first(lines[0].line, lines[0].length, state)) {
    // From here on the source reads with positioned reads too: a positioned
    // read may have moved the descriptor's own position (it does on Windows).
    restartLineSourceAt(source, ranges.first, headerLines);
    return false;
  }
  const int64_t recordBytes = nextLineOffset(lines[0]) - lines[0].lineOffset;

  const ThreadReaders readers(ranges.fd, lines.size());
  const bool weighted = table.weights != nullptr;
  const bool timed = table.times != nullptr;
  std::vector<RangeScan> scans(rangeCount);
  UsefulRanges useful{{rangeCount}};
  ReadSchedule schedule(scans, useful, lineScan.closeEvery, table.particleSlots,
                        table.realizationSlots,
                        parallel.placed != nullptr ? parallel.placed->parts() : 0);
  ScanProgress found(ranges, progress);
  ReadPool pool(schedule, found, useful);
  FilledSlotAdvice advice;
  const auto run = [&](const ReadTask& task, const RangeStart& start, int worker) {
    const auto thread = static_cast<std::size_t>(worker);
    switch (task.kind) {
      case ReadTaskKind::Scan:
        scans[task.range] = scanRange(lineScan, ranges, task.range, recordBytes, state, parallel,
                                      weighted, timed, readers.fds[thread], lines[thread], useful);
        break;
      case ReadTaskKind::Place:
        placeRange(scans[task.range], start, lineScan.closeEvery, table);
        break;
      case ReadTaskKind::Evaluate:
        for (int32_t r = task.first; r < task.end; ++r)
          parallel.placed->realizationPlaced(
              r, task.lastCount >= 0 ? task.lastCount : countOf(table, r), task.part);
        break;
      case ReadTaskKind::Wait:
      case ReadTaskKind::Done: break;
    }
  };
  const auto end = [&](const ReadTask& task) {
    if (task.kind == ReadTaskKind::Scan) {
      if (schedule.scanned(task.range)) adviseFilledSlots(table, schedule.prefix(), advice);
    } else if (task.kind == ReadTaskKind::Place) {
      schedule.placed(task.range);
    } else {
      schedule.evaluated();
    }
  };
  // A thread of each worker; where the system gives fewer, the first of
  // them runs every task.
  runTasks(threads, static_cast<std::size_t>(threads),
           [&](std::size_t, int worker) { pool.work(worker, run, end); });
  {
    std::unique_lock<std::mutex> hold(pool.lock());
    pool.report(hold);
  }
  found.rethrow();
  const RangePrefix& prefix = schedule.prefix();
  // The reader that goes on after a hand-over does not report these again.
  state.realizationsReported = static_cast<int32_t>(found.realizationsReported);
  state.bytesReported = found.bytesReported;

  state.realization = prefix.realization;
  state.slot = prefix.slot;
  state.neededSlots = prefix.neededSlots;
  if (!prefix.stopped) return true;
  handOver(source, ranges.first, headerLines, prefix, state);
  return false;
}

}  // namespace

bool readInParallel(LineSource& source, DoseTable& table, RealizationProgress& progress,
                    const ParallelReading& parallel, NamelessRecords nameless, RecordState& state) {
  if (nameless == NamelessRecords::Whole)
    return readWithScan(PlainScan<NamelessRecords::Whole>{}, source, table, progress, parallel,
                        state);
  return readWithScan(PlainScan<NamelessRecords::NameFromNextLine>{}, source, table, progress,
                      parallel, state);
}

bool readColumnsInParallel(LineSource& source, DoseTable& table, RealizationProgress& progress,
                           const ParallelReading& parallel, const ColumnFormat& format,
                           ColumnSplit& split, RecordState& state) {
  return readWithScan(ColumnScan(format, split), source, table, progress, parallel, state);
}
