// Fuzz target of the settings: a whole input file, as the user writes it,
// read by readRunSettings over a real LineSource. Besides the sanitizers, it
// checks that the read either gives seven settings whose two names are still
// exactly 40 characters and whose coefficients are finite, or raises one of
// the reader's kinds naming the input file, with a reason of one printable
// line that gives the place; and that the settings do not depend on how the
// file is read or written: the same bytes read one at a time, as standard
// input is, and the file with CR LF line ends give the same settings or the
// same failure with the same reason. Read one byte at a time the source
// stops at the LF of the seventh value's line, and the file cut there gives
// the same settings: nothing after that line is needed.
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "input/free_form_reader.h"
#include "memory_source.h"
#include "run/settings.h"

namespace {

int input = memoryFile("settings");

struct Outcome {
  RunSettings settings;
  std::optional<FailureKind> failure;
  std::string reason;
};

Outcome readSettings(const std::string& file, bool byteAtATime) {
  refill(input, reinterpret_cast<const uint8_t*>(file.data()), file.size());
  LineSource& source = reusedSource();
  openLineSource(source, input, fuzzPath, byteAtATime);
  FreeFormReader reader;
  reader.source = &source;
  Outcome outcome;
  try {
    readRunSettings(reader, fileNameLength, outcome.settings);
  } catch (const FatalError& error) {
    FUZZ_CHECK(isReadError(error.kind));
    FUZZ_CHECK(error.path == fuzzPath);
    FUZZ_CHECK(isReaderReason(error.kind, placedReason(error)));
    outcome.failure = error.kind;
    outcome.reason = placedReason(error);
    return outcome;
  }
  const RunSettings& s = outcome.settings;
  FUZZ_CHECK(s.particleFileName.size() == fileNameLength);
  FUZZ_CHECK(s.reportFileName.size() == fileNameLength);
  FUZZ_CHECK(std::isfinite(s.coefficientA) && std::isfinite(s.coefficientB));
  return outcome;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void checkSame(const Outcome& x, const Outcome& y) {
  FUZZ_CHECK(x.failure == y.failure);
  FUZZ_CHECK(x.reason == y.reason);
  if (x.failure) return;
  const RunSettings& a = x.settings;
  const RunSettings& b = y.settings;
  FUZZ_CHECK(a.particleFileName == b.particleFileName);
  FUZZ_CHECK(a.particleCapacity == b.particleCapacity);
  FUZZ_CHECK(a.realizationCapacity == b.realizationCapacity);
  FUZZ_CHECK(a.modelCode == b.modelCode);
  FUZZ_CHECK(sameBits(a.coefficientA, b.coefficientA));
  FUZZ_CHECK(sameBits(a.coefficientB, b.coefficientB));
  FUZZ_CHECK(a.reportFileName == b.reportFileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  const Outcome blocks = readSettings(file, false);
  const Outcome bytes = readSettings(file, true);
  checkSame(blocks, bytes);
  if (!bytes.failure) {
    const off_t used = ::lseek(input, 0, SEEK_CUR);
    FUZZ_CHECK(used >= 0 && static_cast<std::size_t>(used) <= file.size());
    checkSame(blocks, readSettings(file.substr(0, static_cast<std::size_t>(used)), false));
  }
  if (file.find('\r') == std::string::npos) {
    std::string crlf;
    for (const char c : file) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    checkSame(blocks, readSettings(crlf, false));
  }
  return 0;
}
