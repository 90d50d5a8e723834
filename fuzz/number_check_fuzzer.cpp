// Fuzz target of the vector check of the numbers a record only checks: the
// input is one line (an LF is put after it). From every number's first byte
// and for every count of numbers up to sixteen, each check the processor
// can run (the masks built byte by byte, with SSE2 and with AVX2) must
// confirm only numbers that the scalar check of a record passes, one by
// one, and leave the line where that check leaves it; and each vector
// classifier must give the byte-by-byte masks of every window of the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input/solver_number_check.h"
#include "memory_source.h"
#include "particles/plain_record.h"

namespace {

struct Check {
  SolverNumberCheck check;
  solverNumbers::ByteClasses (*classify)(const char*);
};

bool sameClasses(const solverNumbers::ByteClasses& a, const solverNumbers::ByteClasses& b) {
  return a.blank == b.blank && a.digit == b.digit && a.lowDigit == b.lowDigit &&
         a.period == b.period && a.letter == b.letter && a.plus == b.plus && a.minus == b.minus;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  line += '\n';
  // Windows of 64 bytes are read up to the LF; the classifiers' own
  // comparison takes whole windows, so it is made on a padded copy.
  const std::string padded = line + std::string(64, '\n');
  const char* const end = line.data() + line.size() - 1;
  const VectorLevel best = processorVectorLevel();
  Check checks[3] = {{solverNumbers::checkScalar, solverNumbers::classifyScalar}};
  int count = 1;
  if (best != VectorLevel::Scalar)
    checks[count++] = {solverNumbers::checkSse2, solverNumbers::classifySse2};
  if (best == VectorLevel::Avx2)
    checks[count++] = {solverNumbers::checkAvx2, solverNumbers::classifyAvx2};

  for (std::size_t at = 0; at < line.size(); ++at) {
    const solverNumbers::ByteClasses expected = solverNumbers::classifyScalar(padded.data() + at);
    for (int c = 1; c < count; ++c)
      FUZZ_CHECK(sameClasses(checks[c].classify(padded.data() + at), expected));
  }
  for (const char* start = line.data(); start < end; ++start) {
    if (*start == ' ' || *start == '\t') continue;
    if (start != line.data() && start[-1] != ' ' && start[-1] != '\t') continue;
    for (int numbers = 1; numbers <= 16; ++numbers) {
      for (int c = 0; c < count; ++c) {
        const char* p = start;
        const int confirmed = checks[c].check(line.data(), p, end, numbers);
        FUZZ_CHECK(confirmed >= 0 && confirmed <= numbers);
        const char* q = start;
        for (int i = 0; i < confirmed; ++i) FUZZ_CHECK(plainRecord::checkNumber(q, end));
        FUZZ_CHECK(p == (confirmed == 0 ? start : q));
      }
    }
  }
  return 0;
}
