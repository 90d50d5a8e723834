#include "run/particle_sample.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "input/line_source.h"
#include "particles/column_reader.h"
#include "particles/particle_file_reader.h"
#include "particles/sample_file_reader.h"
#include "particles/suspicious_split.h"
#include "particles/weightless_realization.h"
#include "run/particle_file_state.h"

namespace {

// The tables are sized from the file's first realization, read on one
// thread up to at most this many bytes: its count, and its bytes a record,
// which with the file's size give how many realizations there are. A guess
// that falls short costs a second read, with the capacities the first one
// found; one that is generous costs address space only, since the tables
// are filled lazily (tables.h).
constexpr int64_t probeBytes = int64_t{16} << 20;
constexpr int32_t spareSlots = 16;

struct ProbeEnd {};

// Ends the first look at the file once realization 1 has closed or the
// look has gone far enough; passes the byte counts on, so that the
// caller's progress (an interrupt check) keeps going.
class FirstRealization final : public RealizationProgress {
 public:
  explicit FirstRealization(RealizationProgress& outer) : outer_(outer) {}
  void realizationClosed(int32_t, int32_t count, bool last) override {
    count_ = count;
    wholeFile_ = last;
    if (!last) throw ProbeEnd{};
  }
  void particleBytesRead(int64_t bytes) override {
    outer_.particleBytesRead(bytes);
    if (bytes > probeBytes) throw ProbeEnd{};
  }
  int32_t count_ = -1;  // realization 1's, once it closed
  bool wholeFile_ = false;

 private:
  RealizationProgress& outer_;
};

// Passes everything on, and keeps the counts: after a read refused for its
// capacities they are the capacities the file needs.
class CountingProgress final : public RealizationProgress {
 public:
  explicit CountingProgress(RealizationProgress& outer) : outer_(outer) {}
  void realizationClosed(int32_t realization, int32_t count, bool last) override {
    largest_ = std::max(largest_, last ? count : count + 1);
    realizations_ = realization;
    outer_.realizationClosed(realization, count, last);
  }
  void particleBytesRead(int64_t bytes) override { outer_.particleBytesRead(bytes); }
  int32_t largest_ = 0;  // slots a realization needed
  int32_t realizations_ = 0;

 private:
  RealizationProgress& outer_;
};

int32_t clampedSlots(int64_t slots) {
  return static_cast<int32_t>(std::clamp<int64_t>(slots, 1, INT32_MAX - spareSlots));
}

struct Capacities {
  int32_t particles = 0;
  int32_t realizations = 0;
  bool noNameTable = false;  // sized from the file alone (quickCapacities)
};

// A guess within what one name table may hold (tables.h), the realizations
// cut first: a guess beyond it would refuse a file that fits.
constexpr int64_t mostSlots = int64_t{0xFFFFFFFF} / particleNameLength;

Capacities withinTables(int64_t particles, int64_t realizations) {
  const int32_t slots = clampedSlots(std::min(particles, mostSlots));
  return {slots, clampedSlots(std::min(realizations, mostSlots / slots))};
}

// A file that is not a regular one (a pipe, a FIFO) is read once, into
// tables of these capacities: 128 M slots, as many as the name table holds.
constexpr Capacities streamCapacities{int32_t{1} << 20, 128};

// The particle file of the name, opened afresh for every read so that each
// starts at its first byte.
struct OpenFile {
  int fd = -1;
  OpenFile(const std::string& name, const std::string& path, bool waitForWriter = true)
      : fd(os::openForReading(name, waitForWriter)) {
    if (fd < 0) throw openFailure(-fd, path);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { (void)os::closeFile(fd); }
};

// The file read as the reading says (sample_file_reader.h), refusing a
// dose that cannot be and a file without a record.
ColumnHeader readLayout(LineSource& source, DoseTable& table, RealizationProgress& progress,
                        const ColumnReading* reading, const ParallelReading& parallel,
                        Warnings& warnings) {
  SampleFileReading sampleReading;
  sampleReading.columns = reading;
  sampleReading.recordsRequired = true;
  sampleReading.parallel = parallel;
  return readSampleFile(source, table, progress, sampleReading, warnings);
}

Capacities guessCapacities(const std::string& name, const std::string& path, int64_t fileSize,
                           RealizationProgress& progress, const ColumnReading* reading) {
  const OpenFile file(name, path);
  LineSource source;
  openLineSource(source, file.fd, path, false);
  Tables none;
  FirstRealization first(progress);
  // The counts do not depend on the weights or the times, which the empty
  // table has no room for.
  std::optional<ColumnReading> unweighted;
  if (reading != nullptr) {
    unweighted = *reading;
    unweighted->weight.clear();
    unweighted->time.clear();
  }
  Warnings unsaid;  // the read that counts says them
  try {
    (void)readLayout(source, none.doseTable, first, unweighted ? &*unweighted : nullptr, {},
                     unsaid);
  } catch (const ProbeEnd&) {
  } catch (const FatalError& error) {
    // The whole file was read into no table: its counts are known exactly.
    if (error.kind != FailureKind::TableTooSmall || !first.wholeFile_) throw;
    return withinTables(first.count_, 1);
  }
  const int64_t lines = std::max<int64_t>(source.lineNumber, 1);
  const int64_t bytesPerLine = std::max<int64_t>(unreadOffset(source) / lines, 1);
  const int64_t records = fileSize / bytesPerLine + 1;
  // Realizations that lose particles on the way out are smaller than the
  // first, never much larger: twice its slots, and twice the realizations
  // that many records of its size make.
  if (first.count_ < 0) return withinTables(records + records / 4 + spareSlots, spareSlots);
  const int64_t count = std::max(first.count_, 1);
  return withinTables(2 * count + spareSlots, 2 * (records / count) + spareSlots);
}

// Without a first look at the file: room for every record the file can
// hold in one realization, its count guessed from the file's size and the
// length of its first lines, and as many realizations as a dose table of
// quickSlots then allows, which a file of more realizations than that
// (or of records shorter than its first lines) reads again with the
// counts the first read found. The first look parses the whole first
// realization on one thread, which for a file of few large realizations is
// a good part of the time all the threads take for the rest; a table of
// quickSlots costs address space only, as the tables are filled lazily.
// None for a file too large for a table that leaves room for
// fewestQuickRealizations: the first look sizes those.
constexpr int64_t quickSlots = int64_t{1} << 28;  // 1 GiB of doses
constexpr int64_t fewestQuickRealizations = 64;
constexpr int64_t sampledBytes = int64_t{64} << 10;

std::optional<Capacities> quickCapacities(int fd, const std::string& path, int64_t fileSize) {
  LineSource source;
  openLineSource(source, fd, path, false);
  source.blockBytes = sampledBytes;
  int64_t lines = 0;
  while (unreadOffset(source) < sampledBytes && skipLine(source)) ++lines;
  if (lines == 0) return std::nullopt;
  const int64_t bytesPerLine = std::max<int64_t>(unreadOffset(source) / lines, 1);
  const int64_t records = fileSize / bytesPerLine + fileSize / bytesPerLine / 4 + spareSlots;
  if (records > quickSlots / fewestQuickRealizations) return std::nullopt;
  Capacities capacities;
  capacities.particles = clampedSlots(records);
  capacities.realizations = clampedSlots(std::min(records, quickSlots / records));
  capacities.noNameTable = true;
  return capacities;
}

// Reads the open file from its first byte; false when it needs more than
// the capacities give and can be read again.
bool readInto(int fd, const std::string& path, const Capacities& capacities, int threads,
              RealizationProgress& progress, ParticleSample& sample, bool streaming,
              const ColumnReading* reading, InputWait* waiting = nullptr,
              const PlacedFor& placedFor = {}) {
  sample.tables = std::make_unique<Tables>();
  RunSettings settings;
  settings.particleCapacity = capacities.particles;
  settings.realizationCapacity = capacities.realizations;
  createTables(settings, path, *sample.tables, !capacities.noNameTable);
  if (reading != nullptr && !reading->weight.empty()) createWeightTable(path, *sample.tables);
  if (reading != nullptr && !reading->time.empty()) createTimeTable(path, *sample.tables);
  LineSource source;
  openLineSource(source, fd, path, false);
  source.waiting = waiting;
  ParallelReading parallel;
  parallel.threads = threads;
  if (placedFor) parallel.placed = placedFor(sample.tables->doseTable);
  sample.warnings.clear();
  try {
    sample.columns =
        readLayout(source, sample.tables->doseTable, progress, reading, parallel, sample.warnings)
            .names;
  } catch (const FatalError& error) {
    if (error.kind == FailureKind::TableTooSmall && !streaming) return false;
    throw;
  }
  return true;
}

// Moves every realization down to follow the one before it; the columns
// only move towards the table's start, each past its own old place at most.
// The doses beyond the last are given back.
void packColumns(ParticleSample& sample) {
  DoseTable& table = sample.tables->doseTable;
  sample.starts.assign(static_cast<std::size_t>(table.realizations) + 1, 0);
  for (int32_t r = 1; r <= table.realizations; ++r) {
    const int64_t start = sample.starts[static_cast<std::size_t>(r - 1)];
    std::memmove(table.doses + start, dosesOf(table, r),
                 static_cast<std::size_t>(countOf(table, r)) * sizeof(float));
    if (table.weights != nullptr)
      std::memmove(table.weights + start, weightsOf(table, r),
                   static_cast<std::size_t>(countOf(table, r)) * sizeof(float));
    if (table.times != nullptr)
      std::memmove(table.times + start, timesOf(table, r),
                   static_cast<std::size_t>(countOf(table, r)) * sizeof(float));
    sample.starts[static_cast<std::size_t>(r)] = start + countOf(table, r);
  }
  const std::size_t bytes =
      static_cast<std::size_t>(std::max<int64_t>(sample.starts.back(), 1)) * sizeof(float);
  if (void* shrunk = std::realloc(table.doses, bytes)) table.doses = static_cast<float*>(shrunk);
  if (table.weights != nullptr)
    if (void* shrunk = std::realloc(table.weights, bytes))
      table.weights = static_cast<float*>(shrunk);
  if (table.times != nullptr)
    if (void* shrunk = std::realloc(table.times, bytes)) table.times = static_cast<float*>(shrunk);
}

// A realization that weighs nothing refused, the split's warnings, from the
// counts, then the columns packed.
void finishSample(ParticleSample& sample, const std::string& name, const ColumnReading* reading) {
  if (reading != nullptr)
    refuseWeightlessRealizations(sample.tables->doseTable, name, sample.path, *reading);
  for (Warning& warning : suspiciousSplitWarnings(sample.tables->doseTable))
    sample.warnings.push_back(std::move(warning));
  packColumns(sample);
}

}  // namespace

void readParticleSample(const std::string& name, int threads, RealizationProgress& progress,
                        ParticleSample& sample, const ColumnReading* reading, InputWait* waiting,
                        const PlacedFor& placedFor) {
  sample.path = fullPathOf(name);
  // Every reading of a regular file must end in the state the file was
  // first opened in (particle_file_state.h).
  std::optional<os::FileState> opened;
  const auto refuseChanged = [&](const OpenFile& file) {
    if (opened && !stillAsOpened(file.fd, *opened)) throw changedWhileRead(sample.path);
  };
  {
    // A pipe or a FIFO can be read once: from the descriptor opened first,
    // where the caller waits for its input, without waiting in the system.
    const OpenFile file(name, sample.path, waiting == nullptr);
    opened = stateOf(file.fd);
    const long long size = os::fileSize(file.fd);
    progress.particleFileSize(size < 0 ? -1 : size);
    if (size < 0) {
      readInto(file.fd, sample.path, streamCapacities, threads, progress, sample, true, reading,
               waiting, placedFor);
      finishSample(sample, name, reading);
      return;
    }
    sample.fileSize = size;
  }
  std::optional<Capacities> quick;
  {
    const OpenFile file(name, sample.path);
    quick = quickCapacities(file.fd, sample.path, sample.fileSize);
  }
  const Capacities guess =
      quick ? *quick : guessCapacities(name, sample.path, sample.fileSize, progress, reading);
  CountingProgress counting(progress);
  bool read = false;
  {
    const OpenFile file(name, sample.path);
    read = readInto(file.fd, sample.path, guess, threads, counting, sample, false, reading, nullptr,
                    placedFor);
    refuseChanged(file);
  }
  if (!read) {
    const OpenFile file(name, sample.path);
    CountingProgress again(progress);
    readInto(file.fd, sample.path, {counting.largest_, counting.realizations_, quick.has_value()},
             threads, again, sample, false, reading, nullptr, placedFor);
    refuseChanged(file);
  }
  finishSample(sample, name, reading);
}

std::vector<DoseColumn> sampleTimes(const ParticleSample& sample) {
  std::vector<DoseColumn> columns;
  const DoseTable& table = sample.tables->doseTable;
  if (table.times == nullptr) return columns;
  for (int32_t r = 1; r <= table.realizations; ++r) {
    const auto start = static_cast<std::size_t>(sample.starts[static_cast<std::size_t>(r - 1)]);
    columns.push_back({table.times + start, countOf(table, r),
                       table.weights != nullptr ? table.weights + start : nullptr});
  }
  return columns;
}

std::vector<DoseColumn> sampleColumns(const ParticleSample& sample) {
  std::vector<DoseColumn> columns;
  const DoseTable& table = sample.tables->doseTable;
  for (int32_t r = 1; r <= table.realizations; ++r)
    columns.push_back(
        {table.doses + sample.starts[static_cast<std::size_t>(r - 1)], countOf(table, r),
         table.weights != nullptr ? table.weights + sample.starts[static_cast<std::size_t>(r - 1)]
                                  : nullptr});
  return columns;
}
