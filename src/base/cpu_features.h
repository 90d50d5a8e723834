// What the processor offers beyond the x86-64 baseline, asked of the
// processor itself (cpuid), once, so that a fast path is chosen once and
// its callers only read the choice.
#pragma once

#include <cstdint>

// The vector instructions a byte classifier may use: SSE2 is every x86-64
// processor's; AVX2 needs the processor and the operating system (which
// must save the 256-bit registers).
enum class VectorLevel : uint8_t { Scalar, Sse2, Avx2 };

// The processor's best, lowered by the environment variable UVRED_SIMD:
// "sse2" keeps to SSE2 where AVX2 is there, "off" to the scalar paths, so
// that each path can be run on any machine and their outputs compared. Any
// other value, or none, leaves the processor's best. Read on the first
// call; every later call gives the same.
VectorLevel vectorLevel();

// The processor's best, whatever the environment says.
VectorLevel processorVectorLevel();

// Whether the processor has the SHA extensions and SSE4.1 (sha256.cpp).
bool hasShaInstructions();
