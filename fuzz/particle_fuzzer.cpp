// Fuzz target of the particle file reader: a whole particle file read by
// readParticleFile over a real LineSource into tables whose capacities come
// from the input's first two bytes, so that files too large for their tables
// are as common as files that fit.
//
//   byte 0   particle capacity, -7 to 7
//   byte 1   realization capacity, -7 to 7
//   the rest the particle file
//
// Every table is a heap block of exactly its size, so the address sanitizer
// reports the first byte written outside a table's extents. Besides that the
// file is read a second time by a model of the reader written here from the
// file's rules: the lead, one statement per record, a realization closed by
// each later record at the reference position, its records kept in lists
// that cannot overflow. The two must agree: the console lines are the same
// bytes; a failure is the same failure; a file the model reads whole fits
// the tables exactly when the reader stores it, and then every realization,
// count and dose is the same; a file that does not fit is refused as
// a table too small. A fault of a value has the reason the model's statement
// gives, and every fault of reading one printable line that gives the place.
// And the file with CR LF line ends reads as with LF, reasons and all.
//
// The parallel reader reads each file too, with its ranges cut where the
// input's own bytes say (inside lines, between a CR and its LF, at line
// starts) on one thread, and at every line start on three threads, for LF
// and CR LF alike. It must give what the reader gives on one thread: the
// same console bytes, the same failure with the same diagnostic, and on
// success the same tables, every byte of them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/console.h"
#include "input/free_form_reader.h"
#include "memory_source.h"
#include "output/console_lines.h"
#include "particles/particle_file_reader.h"
#include "particles/realization_progress.h"

namespace {

int particles = memoryFile("particles");
int consoleOutput = memoryFile("console");

// What a slot holds before the read writes it; a record with a null dose
// leaves it so.
constexpr uint8_t unwrittenDose = 0x7f;  // every byte: a finite float

// Tables of exactly the extents of the given capacities.
struct ExactTables {
  DoseTable table;

  ExactTables(int32_t particleCapacity, int32_t realizationCapacity) {
    table.particleSlots = std::max(0, particleCapacity);
    table.realizationSlots = std::max(0, realizationCapacity);
    const std::size_t slots = static_cast<std::size_t>(table.particleSlots) *
                              static_cast<std::size_t>(table.realizationSlots);
    const std::size_t realizations = static_cast<std::size_t>(table.realizationSlots);
    table.doses = static_cast<float*>(std::malloc(slots * sizeof(float)));
    table.counts = static_cast<int32_t*>(std::malloc(realizations * sizeof(int32_t)));
    std::memset(table.doses, unwrittenDose, slots * sizeof(float));
    std::memset(table.counts, 0x7f, realizations * sizeof(int32_t));
  }
  ~ExactTables() {
    std::free(table.doses);
    std::free(table.counts);
  }
  ExactTables(const ExactTables&) = delete;
  ExactTables& operator=(const ExactTables&) = delete;
};

// The dialogue's progress lines, as the program shows them.
class ConsoleProgress final : public RealizationProgress {
 public:
  explicit ConsoleProgress(Console& console) : console_(console) {}
  void realizationClosed(int32_t realization, int32_t count, bool last) override {
    if (!last) writeEmptyLine(console_);
    writeProgressPair(console_, realization, count);
  }

 private:
  Console& console_;
};

struct Outcome {
  std::optional<FailureKind> failure;
  std::string reason;
  int32_t realizations = 0;
  std::string console;
};

void startRead(const std::string& file, LineSource& source) {
  refill(particles, reinterpret_cast<const uint8_t*>(file.data()), file.size());
  openLineSource(source, particles, fuzzPath, false);
}

Outcome readInto(ExactTables& tables, const std::string& file,
                 const ParallelReading& parallel = {}) {
  LineSource& source = reusedSource();
  startRead(file, source);
  FUZZ_CHECK(::ftruncate(consoleOutput, 0) == 0 && ::lseek(consoleOutput, 0, SEEK_SET) == 0);
  Console console{consoleOutput, -1};
  ConsoleProgress progress(console);
  Outcome outcome;
  try {
    readParticleFile(source, tables.table, progress, parallel);
    outcome.realizations = tables.table.realizations;
  } catch (const FatalError& error) {
    FUZZ_CHECK(isReadError(error.kind) || error.kind == FailureKind::EndOfLineDuringRead ||
               error.kind == FailureKind::TableTooSmall);
    FUZZ_CHECK(error.path == fuzzPath);
    FUZZ_CHECK(error.kind == FailureKind::TableTooSmall ||
               isReaderReason(error.kind, placedReason(error)));
    outcome.failure = error.kind;
    outcome.reason = placedReason(error);
  }
  outcome.console = contentOf(consoleOutput);
  return outcome;
}

struct Record {
  float dose;
};

struct Model {
  std::optional<FailureKind> failure;
  std::string reason;
  std::vector<std::vector<Record>> realizations;
  std::string console;
};

void progress(Model& model, std::size_t realization, std::size_t count) {
  char pair[64];
  std::snprintf(pair, sizeof pair, "Realization: %5zu\r\nNo._Particles: %7zu\r\n", realization,
                count);
  model.console += pair;
}

// The model's reason for a dose that cannot be, whose place it leaves to
// the reader.
const char* const impossibleDose = "a dose that cannot be";

Model readByModel(const std::string& file) {
  LineSource& source = reusedSource();
  startRead(file, source);
  FreeFormReader reader;
  reader.source = &source;
  Model model;
  std::vector<Record> current;
  try {
    readStatement(reader, nullptr, 0);
    readStatement(reader, nullptr, 0);
    float numbers[13] = {};
    char shortText[5] = {' ', ' ', ' ', ' ', ' '};
    std::optional<std::array<float, 3>> reference;
    while (nextLine(source)) {
      if (source.lineLength < 2) throw FatalError{FailureKind::EndOfLineDuringRead, "", ""};
      source.position = 2;
      source.continueInLine = true;
      float dose;
      std::memset(&dose, unwrittenDose, sizeof dose);
      char name[particleNameLength];
      Destination record[16];
      for (int i = 0; i < 13; ++i) record[i] = realDestination(numbers[i]);
      record[13] = realDestination(dose);
      record[14] = textDestination(shortText, 5);
      record[15] = textDestination(name, particleNameLength);
      readStatement(reader, record);
      FUZZ_CHECK(std::isfinite(dose));
      // A dose that cannot be (negative, NaN, infinite) is refused; the
      // reader says where, at the dose's column where it reads the record
      // plain and at the record's line where its statement reads it.
      if (!isDose(dose)) throw FatalError{FailureKind::ValueConversionError, "", impossibleDose};
      if (!reference) {
        reference = std::array<float, 3>{numbers[0], numbers[1], numbers[2]};
      } else if (numbers[0] == (*reference)[0] && numbers[1] == (*reference)[1] &&
                 numbers[2] == (*reference)[2]) {
        model.console += " \r\n";
        model.realizations.push_back(std::move(current));
        progress(model, model.realizations.size(), model.realizations.back().size());
        current.clear();
      }
      current.push_back({dose});
    }
    model.realizations.push_back(std::move(current));
    progress(model, model.realizations.size(), model.realizations.back().size());
  } catch (const FatalError& error) {
    model.failure = error.kind;
    model.reason = placedReason(error);
  }
  return model;
}

// Every realization but the last passes its closing record through the slot
// after its particles.
bool fits(const Model& model, const DoseTable& table) {
  const std::size_t n = model.realizations.size();
  if (n > static_cast<std::size_t>(table.realizationSlots)) return false;
  for (std::size_t r = 0; r < n; ++r)
    if (model.realizations[r].size() + (r + 1 < n ? 1 : 0) >
        static_cast<std::size_t>(table.particleSlots))
      return false;
  return true;
}

void checkAgainstModel(const Model& model, const Outcome& outcome, DoseTable& table) {
  FUZZ_CHECK(outcome.console == model.console);
  if (model.failure) {
    FUZZ_CHECK(outcome.failure == model.failure);
    if ((model.failure == FailureKind::ValueSyntaxError ||
         model.failure == FailureKind::ValueConversionError) &&
        model.reason != impossibleDose)
      FUZZ_CHECK(outcome.reason == model.reason);
    return;
  }
  if (!fits(model, table)) {
    FUZZ_CHECK(outcome.failure == FailureKind::TableTooSmall);
    return;
  }
  FUZZ_CHECK(!outcome.failure);
  FUZZ_CHECK(static_cast<std::size_t>(outcome.realizations) == model.realizations.size());
  for (int32_t r = 1; r <= outcome.realizations; ++r) {
    const std::vector<Record>& records = model.realizations[static_cast<std::size_t>(r - 1)];
    FUZZ_CHECK(static_cast<std::size_t>(countOf(table, r)) == records.size());
    for (int32_t j = 1; j <= countOf(table, r); ++j) {
      const Record& record = records[static_cast<std::size_t>(j - 1)];
      const float dose = doseAt(table, j, r);
      FUZZ_CHECK(std::memcmp(&dose, &record.dose, sizeof dose) == 0);
    }
  }
}

bool sameTables(DoseTable& a, DoseTable& b, int32_t realizations) {
  for (int32_t r = 1; r <= realizations; ++r) {
    if (countOf(a, r) != countOf(b, r)) return false;
    for (int32_t j = 1; j <= countOf(a, r); ++j) {
      const float doseA = doseAt(a, j, r), doseB = doseAt(b, j, r);
      if (std::memcmp(&doseA, &doseB, sizeof doseA) != 0) return false;
    }
  }
  return true;
}

// Every byte of the two tables.
bool sameBytes(const DoseTable& a, const DoseTable& b) {
  const std::size_t slots =
      static_cast<std::size_t>(a.particleSlots) * static_cast<std::size_t>(a.realizationSlots);
  return std::memcmp(a.doses, b.doses, slots * sizeof(float)) == 0 &&
         std::memcmp(a.counts, b.counts,
                     static_cast<std::size_t>(a.realizationSlots) * sizeof(int32_t)) == 0;
}

// Cuts where a hash of each offset and the byte there says: about one
// offset in three, so that ranges of one line, of several and of none, and
// cuts inside lines and CR LF pairs, all come up.
std::vector<int64_t> scatteredCuts(const std::string& file) {
  std::vector<int64_t> cuts;
  uint32_t hash = 0x9e3779b9u;
  for (std::size_t i = 0; i < file.size(); ++i) {
    hash = (hash ^ static_cast<uint8_t>(file[i])) * 0x01000193u;
    if (hash % 3 == 0) cuts.push_back(static_cast<int64_t>(i));
  }
  return cuts;
}

// A cut at every line start; the offsets count from the file's start here,
// and the reader counts from the first byte after the header lines, so the
// cuts are shifted by that amount, whatever it is: cuts before the records
// fall on their first byte.
std::vector<int64_t> lineCuts(const std::string& file) {
  std::size_t header = 0;
  for (int lines = 0; lines < 2 && header < file.size(); ++lines) {
    const std::size_t lf = file.find('\n', header);
    header = lf == std::string::npos ? file.size() : lf + 1;
  }
  std::vector<int64_t> cuts;
  for (std::size_t i = header; i < file.size(); ++i)
    if (file[i - 1] == '\n') cuts.push_back(static_cast<int64_t>(i - header));
  return cuts;
}

void checkParallel(const std::string& file, int32_t particleCapacity, int32_t realizationCapacity,
                   const Outcome& sequential, const ExactTables& sequentialTables,
                   ParallelReading parallel) {
  if (parallel.cuts.empty()) parallel.cuts.push_back(0);
  ExactTables tables(particleCapacity, realizationCapacity);
  const Outcome outcome = readInto(tables, file, parallel);
  FUZZ_CHECK(outcome.console == sequential.console);
  FUZZ_CHECK(outcome.failure == sequential.failure);
  FUZZ_CHECK(outcome.reason == sequential.reason);
  if (!outcome.failure) {
    FUZZ_CHECK(outcome.realizations == sequential.realizations);
    FUZZ_CHECK(sameBytes(tables.table, sequentialTables.table));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int32_t particleCapacity = static_cast<int8_t>(data[0]) % 8;
  const int32_t realizationCapacity = static_cast<int8_t>(data[1]) % 8;
  const std::string file(reinterpret_cast<const char*>(data + 2), size - 2);

  ExactTables tables(particleCapacity, realizationCapacity);
  const Outcome outcome = readInto(tables, file);
  checkAgainstModel(readByModel(file), outcome, tables.table);

  ParallelReading scattered;
  scattered.cuts = scatteredCuts(file);
  checkParallel(file, particleCapacity, realizationCapacity, outcome, tables, scattered);
  ParallelReading threeThreads;
  threeThreads.threads = 3;
  threeThreads.cuts = lineCuts(file);
  checkParallel(file, particleCapacity, realizationCapacity, outcome, tables, threeThreads);

  if (file.find('\r') == std::string::npos) {
    std::string crlf;
    for (const char c : file) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ExactTables again(particleCapacity, realizationCapacity);
    const Outcome crlfOutcome = readInto(again, crlf);
    FUZZ_CHECK(crlfOutcome.failure == outcome.failure);
    FUZZ_CHECK(crlfOutcome.reason == outcome.reason);
    FUZZ_CHECK(crlfOutcome.console == outcome.console);
    if (!outcome.failure) {
      FUZZ_CHECK(crlfOutcome.realizations == outcome.realizations);
      FUZZ_CHECK(sameTables(tables.table, again.table, outcome.realizations));
    }
    scattered.cuts = scatteredCuts(crlf);
    checkParallel(crlf, particleCapacity, realizationCapacity, crlfOutcome, again, scattered);
    threeThreads.cuts = lineCuts(crlf);
    checkParallel(crlf, particleCapacity, realizationCapacity, crlfOutcome, again, threeThreads);
  }
  return 0;
}
