// Why the doses are held aside a while: where a range's records go depends
// on every record before it (how many realizations were closed, how far the
// open one has filled), which only the prefix over the ranges tells. So the
// scan reads each range on its own and keeps what the prefix needs (how
// many plain records, which of them close a realization) and their doses
// (and weights), four bytes a record, no more than the table itself will
// hold of them; once the prefix is known, each range's doses are placed in
// their slots and its copy given back. The file is read once.
//
// The doses placed are only those before the first line that is not plain,
// so the record-by-record reader that goes on from there finds the table as
// it would have left it itself. A read that fails is not raised here: its
// line becomes the hand-over point, and that reader reads the line again
// and raises what it meets.
#include "particles/parallel/parallel_reader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "base/os.h"
#include "base/worker_threads.h"
#include "particles/parallel/range_lines.h"
#include "particles/parallel/range_place.h"
#include "particles/parallel/range_prefix.h"
#include "particles/parallel/range_scan.h"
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
};

// The ranges of use to the scan: those before `useful`. A range that
// stops makes every range after it of no use; a failed report, every range.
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

// The plain records of a range: their doses (and weights) and which lie at
// the reference position. Built here and moved out at the end: the scans
// that other threads fill lie side by side. A range of no use gives up.
template <typename Scan>
RangeScan scanRange(const Scan& lineScan, const Ranges& ranges, std::size_t range,
                    const RecordState& state, const ParallelReading& parallel, bool weighted,
                    bool timed, int fd, RangeLines& lines, UsefulRanges& useful) {
  RangeScan scan;
  scan.stopped = true;
  if (!useful.of(range)) return scan;
  if (parallel.scanning) parallel.scanning(range);
  try {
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

// What the scan has found, reported from the calling thread as the scan
// goes (between its tasks and as the other threads' end): the ranges from
// the first on that the scan has finished are added to the prefix in file order,
// each realization closed in them is reported as soon as it is known, and
// the bytes of those read whole, so that the console shows the read as far
// as it has got. A report that fails (a console that cannot be written)
// leaves every range of no use, so that the other threads give up at their
// next line; the failure is raised once they have joined.
class ScanProgress {
 public:
  ScanProgress(const Ranges& ranges, const std::vector<RangeScan>& scans,
               RealizationProgress& progress, UsefulRanges& useful, int32_t closeEvery)
      : ranges_(ranges),
        scans_(scans),
        progress_(progress),
        useful_(useful),
        finished_(new std::atomic<bool>[ranges.starts.size()]()) {
    prefix_.closeEvery = closeEvery;
  }

  // On the thread that scanned the range, once its scan is in place.
  void finished(std::size_t range) { finished_[range].store(true, std::memory_order_release); }

  // On the calling thread.
  void report() {
    if (failure_) return;
    const std::size_t count = ranges_.starts.size();
    while (next_ < count && !prefix_.stopped && finished_[next_].load(std::memory_order_acquire))
      extendPrefix(prefix_, scans_[next_++]);
    // The ranges read whole: those in the prefix, but for a stopped last one.
    const std::size_t whole = prefix_.stopped ? next_ - 1 : next_;
    const int64_t end =
        std::min(whole < count ? ranges_.starts[whole] : ranges_.size, ranges_.size);
    try {
      for (; realizationsReported < prefix_.closedCounts.size(); ++realizationsReported)
        progress_.realizationClosed(static_cast<int32_t>(realizationsReported + 1),
                                    prefix_.closedCounts[realizationsReported], false);
      if (whole > 0 && end > bytesReported) {
        bytesReported = end;
        progress_.particleBytesRead(end);
      }
    } catch (...) {
      failure_ = std::current_exception();
      useful_.none();
    }
  }

  // The prefix of every range scanned, once the scan is done.
  const RangePrefix& prefix() const { return prefix_; }

  void rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

  std::size_t realizationsReported = 0;
  int64_t bytesReported = 0;

 private:
  const Ranges& ranges_;
  const std::vector<RangeScan>& scans_;
  RealizationProgress& progress_;
  UsefulRanges& useful_;
  std::unique_ptr<std::atomic<bool>[]> finished_;
  // The calling thread's alone.
  std::size_t next_ = 0;  // the first range not in the prefix
  RangePrefix prefix_;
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

template <typename Scan>
bool readWithScan(const Scan& lineScan, LineSource& source, DoseTable& table,
                  RealizationProgress& progress, const ParallelReading& parallel,
                  RecordState& state) {
  const int64_t headerLines = source.lineNumber;
  int threads = 1;
  const Ranges ranges = cutFile(source, parallel, threads);
  if (ranges.starts.empty()) return false;
  const std::size_t rangeCount = ranges.starts.size();
  std::vector<RangeLines> lines(std::min(static_cast<std::size_t>(threads), rangeCount));

  // Every range needs the reference position, the first record's.
  startRange(lines[0], ranges.fd, ranges.first, ranges.first, toTheEnd);
  if (!nextRangeLine(lines[0]) || !lineScan.first(lines[0].line, lines[0].length, state)) {
    // From here on the source reads with positioned reads too: a positioned
    // read may have moved the descriptor's own position (it does on Windows).
    restartLineSourceAt(source, ranges.first, headerLines);
    return false;
  }

  const ThreadReaders readers(ranges.fd, lines.size());
  const bool weighted = table.weights != nullptr;
  const bool timed = table.times != nullptr;
  std::vector<RangeScan> scans(rangeCount);
  UsefulRanges useful{{rangeCount}};
  ScanProgress found(ranges, scans, progress, useful, lineScan.closeEvery);
  runTasks(
      threads, rangeCount,
      [&](std::size_t range, int worker) {
        const auto thread = static_cast<std::size_t>(worker);
        scans[range] = scanRange(lineScan, ranges, range, state, parallel, weighted, timed,
                                 readers.fds[thread], lines[thread], useful);
        found.finished(range);
      },
      [&] { found.report(); });
  found.report();
  found.rethrow();
  const RangePrefix& prefix = found.prefix();
  // The reader that goes on after a hand-over does not report these again.
  state.realizationsReported = static_cast<int32_t>(found.realizationsReported);
  state.bytesReported = found.bytesReported;

  adviseFilledSlots(table, prefix);
  runTasks(threads, prefix.starts.size(), [&](std::size_t range, int) {
    placeRange(scans[range], prefix.starts[range], lineScan.closeEvery, table);
  });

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
