// The particle file read in parallel, with its ranges cut where each case
// says, against the same file read record by record on one thread: the same
// progress calls, made from the calling thread; the same failure with the
// same diagnostic; on success the same tables, every byte of them.
#include "particles/parallel/parallel_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/fatal_error.h"
#include "base/interrupts.h"
#include "fatal_expectation.h"
#include "parallel_cuts.h"
#include "particles/particle_file_reader.h"
#include "solver_file.h"
#include "temporary_folder.h"

namespace {

// Every report, in the order it came: a line "r count[ last]" a realization,
// with " from another thread" where it did not come from the calling thread
// and whatever `note` adds, and every count of bytes. `onRealization`, where
// set, is given each realization's line once it is recorded: to release
// held ranges, to fail as a console that cannot be written fails, ...
class RecordedProgress final : public RealizationProgress {
 public:
  void realizationClosed(int32_t realization, int32_t count, bool last) override {
    std::string line = std::to_string(realization) + " " + std::to_string(count) +
                       (last ? " last" : "") +
                       (std::this_thread::get_id() == caller_ ? "" : " from another thread") +
                       (note ? note() : "") + "\n";
    calls += line;
    if (onRealization) onRealization(line);
  }
  void particleBytesRead(int64_t count) override {
    if (std::this_thread::get_id() != caller_) bytesFromAnotherThread = true;
    bytes.push_back(count);
  }
  std::string calls;
  std::vector<int64_t> bytes;  // every count reported
  bool bytesFromAnotherThread = false;
  std::function<std::string()> note;
  std::function<void(const std::string& line)> onRealization;

 private:
  std::thread::id caller_ = std::this_thread::get_id();
};

// What a parallel read hands on (placed_realizations.h): each realization's
// doses as they stand when it is handed on, on whichever thread, and
// whether one came twice. `onHandedOn`, where set, is called with each.
class HandedOn final : public PlacedRealizations {
 public:
  explicit HandedOn(const DoseTable& table) : table_(table) {}
  void realizationPlaced(int32_t realization, int32_t count, int32_t) override {
    const float* doses = dosesOf(table_, realization);
    std::vector<float> column(doses, doses + count);
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (!columns.emplace(realization, std::move(column)).second) twice = true;
    }
    if (onHandedOn) onHandedOn(realization);
  }
  std::map<int32_t, std::vector<float>> columns;
  bool twice = false;
  std::function<void(int32_t)> onHandedOn;

 private:
  const DoseTable& table_;
  std::mutex lock_;
};

struct Reading {
  std::string progress;
  std::vector<int64_t> bytes;  // the counts of bytes read, as reported
  bool bytesFromAnotherThread = false;
  std::string failure;  // "kind: reason", or empty
  int32_t realizations = 0;
  std::vector<char> tables;  // every byte of the doses and the counts
  int64_t lineNumber = 0;    // the source's, after the read
  // The realizations handed on, in order, and whether each was handed on
  // once, with the count and the very doses the table ends with.
  std::vector<int32_t> handedOn;
  bool handedOnAsRead = true;
};

// Reads `bytes` as a particle file into tables of the given capacities, each
// byte of which holds a mark before the read.
Reading readWith(const std::string& bytes, int32_t particleCapacity, int32_t realizationCapacity,
                 const ParallelReading& parallel) {
  TemporaryFolder folder;
  const std::string path = folder.file("output.dpm");
  writeFile(path, bytes);
  const std::size_t slots =
      static_cast<std::size_t>(particleCapacity) * static_cast<std::size_t>(realizationCapacity);
  const std::size_t doseBytes = slots * sizeof(float);
  const std::size_t countBytes = static_cast<std::size_t>(realizationCapacity) * sizeof(int32_t);
  Reading reading;
  reading.tables.assign(doseBytes + countBytes, '\x5a');
  DoseTable table;
  table.particleSlots = particleCapacity;
  table.realizationSlots = realizationCapacity;
  table.doses = reinterpret_cast<float*>(reading.tables.data());
  table.counts = reinterpret_cast<int32_t*>(reading.tables.data() + doseBytes);

  LineSource source;
  openLineSource(source, ::open(path.c_str(), O_RDONLY), path, false);
  RecordedProgress progress;
  HandedOn handedOn(table);
  ParallelReading handingOn = parallel;
  handingOn.placed = &handedOn;
  try {
    readParticleFile(source, table, progress, handingOn);
    reading.realizations = table.realizations;
    reading.handedOnAsRead = !handedOn.twice;
    for (const auto& [realization, doses] : handedOn.columns) {
      reading.handedOn.push_back(realization);
      const auto count = static_cast<int32_t>(doses.size());
      if (realization > table.realizations || countOf(table, realization) != count ||
          std::memcmp(doses.data(), dosesOf(table, realization), doses.size() * sizeof(float)) != 0)
        reading.handedOnAsRead = false;
    }
  } catch (const FatalError& error) {
    reading.failure = std::string(kindText(error.kind)) + ": " + placedReason(error);
    EXPECT_EQ(error.path, path);
  }
  ::close(source.fd);
  reading.progress = progress.calls;
  reading.bytes = progress.bytes;
  reading.bytesFromAnotherThread = progress.bytesFromAnotherThread;
  reading.lineNumber = source.lineNumber;
  if (!reading.failure.empty()) reading.tables.clear();  // unspecified after a failure
  return reading;
}

struct ParallelCase {
  const char* name;
  std::string bytes;
  int32_t particleCapacity = 60;
  int32_t realizationCapacity = 8;
  // What the read must come to, besides agreeing with one thread: the
  // failure's start ("" for none), and whether the parallel scan read
  // every record (so that no case passes by handing everything over).
  std::string failure;
  bool wholeInParallel = false;
};

void PrintTo(const ParallelCase& c, std::ostream* os) { *os << c.name; }

// Read whole by the parallel scan.
ParallelCase whole(const char* name, std::string bytes, int32_t particleCapacity = 60,
                   int32_t realizationCapacity = 8) {
  return {name, std::move(bytes), particleCapacity, realizationCapacity, "", true};
}
// Handed over, in part or whole, to the record-by-record reader.
ParallelCase handedOver(const char* name, std::string bytes) {
  return {name, std::move(bytes), 60, 8, "", false};
}
ParallelCase failing(const char* name, std::string bytes, std::string failure,
                     int32_t particleCapacity = 60, int32_t realizationCapacity = 8) {
  return {name, std::move(bytes), particleCapacity, realizationCapacity, std::move(failure), false};
}

class ParallelAgainstSequential : public ::testing::TestWithParam<ParallelCase> {};

TEST_P(ParallelAgainstSequential, SameProgressTablesAndFailure) {
  const ParallelCase& c = GetParam();
  const Reading sequential = readWith(c.bytes, c.particleCapacity, c.realizationCapacity, {});
  EXPECT_EQ(sequential.failure.substr(0, c.failure.size()), c.failure);
  EXPECT_EQ(sequential.failure.empty(), c.failure.empty()) << sequential.failure;
  const ParallelReading cuttings[] = {cutAt(lineStarts(c.bytes), 1), cutAt(lineStarts(c.bytes), 3),
                                      cutAt(everyNthByte(c.bytes, 7), 2),
                                      cutAt(everyNthByte(c.bytes, 97), 4), cutAt({0}, 2)};
  for (const ParallelReading& parallel : cuttings) {
    SCOPED_TRACE(std::to_string(parallel.cuts.size()) + " cuts, " +
                 std::to_string(parallel.threads) + " threads");
    const Reading reading = readWith(c.bytes, c.particleCapacity, c.realizationCapacity, parallel);
    EXPECT_EQ(reading.progress, sequential.progress);
    EXPECT_EQ(reading.failure, sequential.failure);
    EXPECT_EQ(reading.realizations, sequential.realizations);
    EXPECT_TRUE(reading.tables == sequential.tables);
    // Each realization handed on while the file was read had all its
    // doses placed then; read whole in parallel, every one is.
    EXPECT_TRUE(reading.handedOnAsRead);
    if (c.wholeInParallel) {
      std::vector<int32_t> every(static_cast<std::size_t>(reading.realizations));
      for (std::size_t r = 0; r < every.size(); ++r) every[r] = static_cast<int32_t>(r + 1);
      EXPECT_EQ(reading.handedOn, every);
    }
    // Header lines only: no line went through the record-by-record reader.
    if (c.wholeInParallel) {
      EXPECT_EQ(reading.lineNumber, 2);
    }
    // The count of bytes read only grows, reported from the calling thread,
    // up to the whole file where the scan read every record.
    EXPECT_FALSE(reading.bytesFromAnotherThread);
    for (std::size_t i = 1; i < reading.bytes.size(); ++i)
      EXPECT_GE(reading.bytes[i], reading.bytes[i - 1]) << "report " << i;
    if (c.wholeInParallel) {
      ASSERT_FALSE(reading.bytes.empty());
      EXPECT_EQ(reading.bytes.back(), static_cast<int64_t>(c.bytes.size()));
    }
  }
}

// 145 records on lines 3 to 147; realizations open at records 0, 40, 77,
// 78 and 133. Each non-last realization needs a slot beyond its count: 56.
const std::vector<int> sizes = {40, 37, 1, 55, 12};
const SolverLines solver = solverLines(sizes);
const std::string lf = solver.text(false);
const std::string crlf = solver.text(true);

// A record's 14 numbers and what follows the dose, as the solver wrote them.
struct Record {
  std::vector<std::string> numbers;
  std::string tail;  // ") injection-K:I)"
};

Record record(std::size_t index) {
  const std::string& line = solver.lines[index + 2];
  Record parts;
  std::size_t at = 2;
  for (int i = 0; i < 14; ++i) {
    const std::size_t begin = line.find_first_not_of(" \t", at);
    at = line.find_first_of(i < 13 ? " \t" : ")", begin);
    parts.numbers.push_back(line.substr(begin, at - begin));
  }
  parts.tail = line.substr(at);
  return parts;
}

std::string joined(const std::vector<std::string>& numbers, std::size_t from, std::size_t to,
                   const std::string& separator = " ") {
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += (i > from ? separator : "") + numbers[i];
  return text;
}

// The solver's file with record `index` replaced by the given lines.
std::string replaced(std::size_t index, const std::vector<std::string>& lines,
                     bool crlfEnds = false) {
  SolverLines file = solver;
  const auto at = file.lines.begin() + static_cast<std::ptrdiff_t>(index + 2);
  file.lines.insert(file.lines.erase(at), lines.begin(), lines.end());
  return file.text(crlfEnds);
}

const Record r60 = record(60);
const Record r41 = record(41);

std::string withNumber(const Record& r, std::size_t i, const std::string& number) {
  std::vector<std::string> numbers = r.numbers;
  numbers[i] = number;
  return "((" + joined(numbers, 0, 14) + r.tail;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParallelAgainstSequential,
    ::testing::Values(
        whole("SolverFile", lf), whole("SolverFileWithCrLf", crlf),
        whole("WithoutTheLastLineEnd", lf.substr(0, lf.size() - 1)),
        whole("OneRealization", solverLines({90}).text(true), 90, 1),
        handedOver("HeaderLinesOnly", solverLines({}).text(false)),
        // Forms the parallel scan leaves to the record-by-record reader.
        handedOver("CommasInARecord",
                   replaced(60, {"((" + joined(r60.numbers, 0, 14, ",") + r60.tail})),
        handedOver("ARecordOverTwoLines",
                   replaced(60, {"((" + joined(r60.numbers, 0, 14), r60.tail})),
        handedOver("AQuotedName",
                   replaced(60, {"((" + joined(r60.numbers, 0, 14) + ") 'a name'"}, true)),
        handedOver("ANullDose", replaced(60, {"((" + joined(r60.numbers, 0, 13) + ",, x name"})),
        // x kept from the record before, the realization's first: this
        // record lies at the reference position and closes a realization of
        // one particle.
        handedOver("ANullPositionAtTheReference",
                   replaced(41, {"((,, 0.0 0.0 " + joined(r41.numbers, 3, 14) + r41.tail})),
        handedOver("ARepeatCount", replaced(60, {"((" + joined(r60.numbers, 0, 11) + " 2*0.5 " +
                                                 r60.numbers[13] + r60.tail})),
        handedOver("ATruthValue", replaced(60, {withNumber(r60, 5, "T")})),
        handedOver("TheEndMarkInTheMiddle", replaced(60, {"\x1a"}, true)),
        handedOver("TheFirstRecordNotPlain",
                   replaced(0, {"((" + joined(record(0).numbers, 0, 14, ",") + ") x"})),
        // Faults, the first in the file winning.
        failing("AValueFaultInALaterRange", replaced(120, {withNumber(record(120), 13, "1.5x")}),
                "value syntax error: line 123"),
        failing("AnEmptyLine", replaced(100, {""}), "end of line during a read: line 103"),
        failing("ACutShortLastRecord", lf + "((1.0 2.0\n", "end of file during a read: line 148"),
        failing("TooFewSlots", lf,
                "table too small: the particle capacity 55 is too small: this file needs 56", 55),
        failing("TooFewRealizations", lf,
                "table too small: the realization capacity 3 is too small: this file needs 5", 60,
                3),
        failing("AValueFaultBeforeTheRefusal", replaced(140, {withNumber(record(140), 13, "1E39")}),
                "value conversion error: line 143", 10, 2)),
    [](const auto& info) { return info.param.name; });

// Reads `bytes` as a particle file into tables of 60 slots and 8
// realizations, reporting to `progress`; whatever the read raises passes.
void readParticles(const std::string& bytes, RealizationProgress& progress,
                   const ParallelReading& parallel) {
  TemporaryFolder folder;
  const std::string path = folder.file("output.dpm");
  writeFile(path, bytes);
  std::vector<float> doses(60 * 8);
  std::vector<int32_t> counts(8);
  DoseTable table{60, 8, doses.data(), counts.data()};
  LineSource source;
  openLineSource(source, ::open(path.c_str(), O_RDONLY), path, false);
  struct Closing {
    int fd;
    ~Closing() { ::close(fd); }
  } closing{source.fd};
  readParticleFile(source, table, progress, parallel);
}

// Each realization is reported, from the calling thread, as soon as the
// ranges from the first to the one of its closing record have been read,
// before the ranges after them: on one thread, with a range a line (and an
// empty one before the first), the pair of a realization closed by record
// k comes before range k + 2 is begun.
TEST(ParallelReading, ReportsEachRealizationAsSoonAsTheRangesUpToItsEndAreRead) {
  int begun = 0;
  RecordedProgress progress;
  progress.note = [&] { return " after " + std::to_string(begun) + " ranges"; };
  ParallelReading parallel = cutAt(lineStarts(lf), 1);
  parallel.scanning = [&](std::size_t) { ++begun; };
  readParticles(lf, progress, parallel);
  // Closing records 40, 77, 78 and 133; 145 records.
  EXPECT_EQ(progress.calls,
            "1 40 after 42 ranges\n2 37 after 79 ranges\n3 1 after 80 ranges\n"
            "4 55 after 135 ranges\n5 12 last after 146 ranges\n");
}

// Ranges the other threads hold, up to a timeout, until the first pair is
// reported, and a first range of the calling thread held until one of them
// is: the pair must come while they are held, from the calling thread.
class HeldRanges {
 public:
  // Holds the ranges from `from` on, on the threads that are not the
  // caller's, until `released`.
  HeldRanges(ParallelReading& parallel, std::size_t from) {
    parallel.scanning = [this, from](std::size_t range) {
      std::unique_lock<std::mutex> hold(lock_);
      const auto wait = [&](auto done) {
        if (!changed_.wait_for(hold, std::chrono::seconds(10), [&] { return timedOut || done(); }))
          timedOut = true;
        changed_.notify_all();
      };
      if (std::this_thread::get_id() == caller_) {
        if (!callerWaited_) wait([&] { return held > 0; });
        callerWaited_ = true;
      } else if (range >= from) {
        ++held;
        changed_.notify_all();
        wait([&] { return released_; });
      }
    };
  }
  void release() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      released_ = true;
    }
    changed_.notify_all();
  }
  bool isReleased() {
    const std::lock_guard<std::mutex> hold(lock_);
    return released_;
  }
  int held = 0;  // ranges that were held
  bool timedOut = false;

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool released_ = false;
  bool callerWaited_ = false;
  const std::thread::id caller_ = std::this_thread::get_id();
};

// Cuts at every tenth line start: range 0 is empty, range i holds records
// 10 (i - 1) to 10 i - 1, and record 40, which closes realization 1, lies
// in range 5.
std::vector<int64_t> everyTenthLine() {
  std::vector<int64_t> cuts;
  const std::vector<int64_t> starts = lineStarts(lf);
  for (std::size_t i = 0; i < starts.size(); i += 10) cuts.push_back(starts[i]);
  return cuts;
}

TEST(ParallelReading, ReportsTheFirstRealizationWhileLaterRangesAreStillRead) {
  ParallelReading parallel = cutAt(everyTenthLine(), 4);
  HeldRanges ranges(parallel, 6);
  RecordedProgress progress;
  progress.onRealization = [&](const std::string&) { ranges.release(); };
  readParticles(lf, progress, parallel);
  EXPECT_FALSE(ranges.timedOut);
  EXPECT_GE(ranges.held, 1);
  EXPECT_EQ(progress.calls, "1 40\n2 37\n3 1\n4 55\n5 12 last\n");
}

// A realization is handed on as soon as its doses are placed, while the
// ranges after it are still read: every range from 6 on is held, on any
// thread, until realization 1 (records 0 to 39, in ranges 1 to 5) is handed
// on, which must come without them (a place and an evaluation go before
// any further scan, so a thread is always free for them); then every other
// realization follows, each once.
TEST(ParallelReading, HandsOnARealizationWhileLaterRangesAreStillRead) {
  std::mutex lock;
  std::condition_variable handedOnFirst;
  bool released = false;
  bool timedOut = false;
  ParallelReading parallel = cutAt(everyTenthLine(), 4);
  parallel.scanning = [&](std::size_t range) {
    if (range < 6) return;
    std::unique_lock<std::mutex> hold(lock);
    if (!handedOnFirst.wait_for(hold, std::chrono::seconds(10), [&] { return released; }))
      timedOut = true;
  };
  std::vector<float> doses(60 * 8);
  std::vector<int32_t> counts(8);
  DoseTable table{60, 8, doses.data(), counts.data()};
  HandedOn handedOn(table);
  handedOn.onHandedOn = [&](int32_t realization) {
    if (realization != 1) return;
    {
      const std::lock_guard<std::mutex> hold(lock);
      released = true;
    }
    handedOnFirst.notify_all();
  };
  parallel.placed = &handedOn;
  TemporaryFolder folder;
  const std::string path = folder.file("output.dpm");
  writeFile(path, lf);
  LineSource source;
  openLineSource(source, ::open(path.c_str(), O_RDONLY), path, false);
  RecordedProgress progress;
  readParticleFile(source, table, progress, parallel);
  ::close(source.fd);
  EXPECT_FALSE(timedOut);
  EXPECT_FALSE(handedOn.twice);
  ASSERT_EQ(handedOn.columns.size(), sizes.size());
  for (const auto& [realization, column] : handedOn.columns)
    EXPECT_EQ(column.size(),
              static_cast<std::size_t>(sizes[static_cast<std::size_t>(realization - 1)]))
        << "realization " << realization;
}

// A pair that cannot be written stops the scan and is raised once
// the other threads have joined. On one thread: no range after the one
// whose pair failed is read. On four, with the ranges from 60 on held on
// the other threads until it fails: it is raised while they are held, not
// once the scan is done.
TEST(ParallelReading, AFailedReportStopsTheOtherThreadsAndIsRaised) {
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ParallelReading parallel = cutAt(lineStarts(lf), threads);
    HeldRanges ranges(parallel, 60);
    std::atomic<int> begunAfterTheFailure{0};
    const auto hold = parallel.scanning;
    parallel.scanning = [&](std::size_t range) {
      if (ranges.isReleased()) ++begunAfterTheFailure;
      if (threads > 1) hold(range);
    };
    RecordedProgress progress;
    progress.onRealization = [&](const std::string&) {
      ranges.release();
      throw FatalError{FailureKind::WriteFailure, "standard output", "Broken pipe"};
    };
    expectFatal([&] { readParticles(lf, progress, parallel); }, FailureKind::WriteFailure,
                "standard output", "Broken pipe");
    EXPECT_FALSE(ranges.timedOut);
    if (threads == 1) {
      EXPECT_EQ(begunAfterTheFailure, 0);
    } else {
      EXPECT_GE(ranges.held, 1);
    }
  }
}

// An interrupt ends the run where the read has got: in a child process,
// with the program's own handling of interrupts, one that comes as range
// 100 is begun leaves the pairs of the ranges before it.
TEST(ParallelReadingDeathTest, AnInterruptLeavesTheRealizationsReportedSoFar) {
  TemporaryFolder folder;
  const std::string console = folder.file("console");
  EXPECT_EXIT(
      {
        catchInterrupts();
        const int fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        RecordedProgress progress;
        progress.onRealization = [fd](const std::string& line) {
          if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            std::abort();
        };
        ParallelReading parallel = cutAt(lineStarts(lf), 1);
        parallel.scanning = [](std::size_t range) {
          if (range == 100) (void)std::raise(SIGINT);
        };
        readParticles(lf, progress, parallel);
        std::exit(0);
      },
      ::testing::ExitedWithCode(128 + SIGINT), "uvred: interrupted by SIGINT");
  EXPECT_EQ(readFile(console), "1 40\n2 37\n3 1\n");
}

TEST(ParallelReading, APipeIsReadRecordByRecord) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string bytes = solverLines({5, 4}).text(false);
  ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(ends[1]);
  std::vector<float> doses(20);
  std::vector<int32_t> counts(2);
  DoseTable table{10, 2, doses.data(), counts.data()};
  LineSource source;
  openLineSource(source, ends[0], "pipe", false);
  RecordedProgress progress;
  readParticleFile(source, table, progress, cutAt({0, 100, 200}, 3));
  ::close(ends[0]);
  EXPECT_EQ(progress.calls, "1 5\n2 4 last\n");
  EXPECT_EQ(source.lineNumber, 11);
}

}  // namespace
