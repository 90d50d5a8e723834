// stored_values: reads a particle file with the program's own reader and
// prints every value the run stores or derives from the platform's math
// library, as hex floats, so that two builds of uvred (glibc and the MinGW-w64
// run-time) can be compared bit for bit rather than in printed digits.
//
//   stored_values PARTICLE_FILE PARTICLE_CAPACITY REALIZATION_CAPACITY MODEL A B
//                 [--fractions]
//
// One line per realization: its number, its count, the log10 of its mean
// surviving fraction (double), its log inactivation and its RED (floats).
// With --fractions also one line per particle before them: realization,
// slot and the surviving fraction 10^exponent (double). Every value is shown
// as the hexadecimal digits of its bits, which no printf can word otherwise
// on one platform than on the other.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fatal_error.h"
#include "base/os.h"
#include "dose/dose_response.h"
#include "dose/realization_result.h"
#include "input/line_source.h"
#include "particles/dose_table.h"
#include "particles/particle_file_reader.h"
#include "particles/realization_progress.h"

namespace {

class NoProgress final : public RealizationProgress {
 public:
  void realizationClosed(int32_t, int32_t, bool) override {}
};

uint64_t bits(double value) {
  uint64_t word = 0;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

uint32_t bits(float value) {
  uint32_t word = 0;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

int usage() {
  std::fprintf(
      stderr,
      "usage: stored_values PARTICLE_FILE PARTICLE_CAPACITY REALIZATION_CAPACITY MODEL A B "
      "[--fractions]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || (argc == 8 && std::strcmp(argv[7], "--fractions") != 0) || argc > 8)
    return usage();
  const int32_t particleCapacity = static_cast<int32_t>(std::atoi(argv[2]));
  const int32_t realizationCapacity = static_cast<int32_t>(std::atoi(argv[3]));
  const ModelCode model{static_cast<int32_t>(std::atoi(argv[4]))};
  const float a = std::strtof(argv[5], nullptr);
  const float b = std::strtof(argv[6], nullptr);
  const bool fractions = argc == 8;
  if (particleCapacity < 1 || realizationCapacity < 1) return usage();
  try {
    DoseTable table;
    table.particleSlots = particleCapacity;
    table.realizationSlots = realizationCapacity;
    const std::size_t slots = static_cast<std::size_t>(table.particleSlots) *
                              static_cast<std::size_t>(table.realizationSlots);
    table.doses = static_cast<float*>(os::allocateZeroed(slots * sizeof(float)));
    table.counts = static_cast<int32_t*>(
        os::allocateZeroed(static_cast<std::size_t>(table.realizationSlots) * sizeof(int32_t)));
    if (table.doses == nullptr || table.counts == nullptr) {
      std::fprintf(stderr, "stored_values: no memory for the tables\n");
      return 1;
    }
    const int fd = os::openForReading(argv[1]);
    if (fd < 0) throw openFailure(-fd, argv[1]);
    LineSource source;
    openLineSource(source, fd, argv[1], false);
    NoProgress progress;
    readParticleFile(source, table, progress);
    for (int32_t r = 1; r <= table.realizations; ++r) {
      const float* doses = dosesOf(table, r);
      const int32_t count = countOf(table, r);
      float sum = 0.0f;
      for (int32_t p = 0; p < count; ++p) {
        const double fraction = powerOfTen(survivalExponent(model, a, b, doses[p]));
        if (fractions) std::printf("%d %d %016" PRIx64 "\n", r, p + 1, bits(fraction));
        sum = static_cast<float>(static_cast<double>(sum) + fraction);
      }
      const double logFraction =
          checkedLog10(static_cast<double>(sum) / static_cast<double>(count));
      const RealizationResult result = evaluateRealization(r, doses, count, model, a, b);
      std::printf("realization %d %d %016" PRIx64 " %08" PRIx32 " %08" PRIx32 "\n", r, count,
                  bits(logFraction), bits(result.logInactivation), bits(result.red));
    }
  } catch (const FatalError& error) {
    std::fputs(diagnosticText(error).c_str(), stderr);
    return 1;
  }
  return 0;
}
