#include "base/cpu_features.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define UVRED_CPUID 1
#endif

namespace {

#ifdef UVRED_CPUID
struct Registers {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

bool leaf(unsigned number, Registers& r) {
  return __get_cpuid_count(number, 0, &r.eax, &r.ebx, &r.ecx, &r.edx) != 0;
}

// The low word of the extended control register 0: which register states
// the operating system saves.
unsigned savedStates() {
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  (void)high;
  return low;
}
#endif

}  // namespace

VectorLevel processorVectorLevel() {
#ifdef UVRED_CPUID
  static const VectorLevel level = [] {
    Registers one, seven;
    if (!leaf(1, one)) return VectorLevel::Sse2;
    // AVX (ECX bit 28) with OSXSAVE (bit 27), the XMM and YMM states saved
    // (XCR0 bits 1 and 2), and AVX2 itself (leaf 7, EBX bit 5).
    constexpr unsigned osxsave = 1u << 27, avx = 1u << 28, xmmAndYmm = 0x6, avx2 = 1u << 5;
    if ((one.ecx & (osxsave | avx)) != (osxsave | avx)) return VectorLevel::Sse2;
    if ((savedStates() & xmmAndYmm) != xmmAndYmm) return VectorLevel::Sse2;
    if (!leaf(7, seven) || (seven.ebx & avx2) == 0) return VectorLevel::Sse2;
    return VectorLevel::Avx2;
  }();
  return level;
#else
  return VectorLevel::Scalar;
#endif
}

VectorLevel vectorLevel() {
  static const VectorLevel level = [] {
    const VectorLevel best = processorVectorLevel();
    const char* asked = std::getenv("UVRED_SIMD");
    if (asked == nullptr) return best;
    if (std::strcmp(asked, "off") == 0) return VectorLevel::Scalar;
    if (std::strcmp(asked, "sse2") == 0 && best == VectorLevel::Avx2) return VectorLevel::Sse2;
    return best;
  }();
  return level;
}

bool hasShaInstructions() {
#ifdef UVRED_CPUID
  // SSE4.1 is bit 19 of leaf 1's ECX, the SHA extensions bit 29 of leaf 7's
  // EBX (not every compiler's __builtin_cpu_supports knows "sha").
  static const bool has = [] {
    Registers one, seven;
    if (!leaf(1, one) || (one.ecx & (1u << 19)) == 0) return false;
    return leaf(7, seven) && (seven.ebx & (1u << 29)) != 0;
  }();
  return has;
#else
  return false;
#endif
}
