// Fuzz target of the settings: a whole input file, as the user writes it,
// read by readRunSettings over a real LineSource. Besides the sanitizers, it
// checks that the read either gives seven settings whose two names are still
// exactly 40 characters and whose coefficients are finite, or raises one of
// the reader's kinds naming the input file; and that the settings do not
// depend on how the file is read: the same bytes read one at a time, as
// standard input is, give the same settings or the same failure.
#include <cmath>
#include <cstring>
#include <optional>

#include "input/free_form_reader.h"
#include "memory_source.h"
#include "run/run_settings.h"

namespace {

int input = memoryFile("settings");

struct Outcome {
  RunSettings settings;
  std::optional<FailureKind> failure;
};

Outcome readSettings(const uint8_t* data, std::size_t size, bool byteAtATime) {
  refill(input, data, size);
  LineSource& source = reusedSource();
  openLineSource(source, input, fuzzPath, byteAtATime);
  FreeFormReader reader;
  reader.source = &source;
  Outcome outcome;
  try {
    outcome.settings = readRunSettings(reader);
  } catch (const FatalError& error) {
    FUZZ_CHECK(isReadError(error.kind));
    FUZZ_CHECK(error.path == fuzzPath);
    outcome.failure = error.kind;
    return outcome;
  }
  const RunSettings& s = outcome.settings;
  FUZZ_CHECK(s.particleFileName.size() == fileNameLength);
  FUZZ_CHECK(s.reportFileName.size() == fileNameLength);
  FUZZ_CHECK(std::isfinite(s.coefficientA) && std::isfinite(s.coefficientB));
  return outcome;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Outcome blocks = readSettings(data, size, false);
  const Outcome bytes = readSettings(data, size, true);
  FUZZ_CHECK(blocks.failure == bytes.failure);
  if (blocks.failure) return 0;
  const RunSettings& a = blocks.settings;
  const RunSettings& b = bytes.settings;
  FUZZ_CHECK(a.particleFileName == b.particleFileName);
  FUZZ_CHECK(a.particleCapacity == b.particleCapacity);
  FUZZ_CHECK(a.realizationCapacity == b.realizationCapacity);
  FUZZ_CHECK(a.modelCode == b.modelCode);
  FUZZ_CHECK(sameBits(a.coefficientA, b.coefficientA));
  FUZZ_CHECK(sameBits(a.coefficientB, b.coefficientB));
  FUZZ_CHECK(a.reportFileName == b.reportFileName);
  return 0;
}
