// SHA-256 (FIPS 180-4), fed in pieces of any size, so that a file can be
// hashed block by block as it is read. Written here rather than taken from
// the platform so that both builds give the same digest from the same code;
// on an x86 processor with the SHA extensions the rounds run on them, about
// eight times as fast as the portable rounds. Nothing here fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct Sha256 {
  std::array<uint32_t, 8> state = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                                   0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
  std::array<unsigned char, 64> block{};  // the bytes of a block not yet complete
  std::size_t held = 0;                   // how many of them
  uint64_t length = 0;                    // bytes fed so far
  bool portable = false;  // never the processor's SHA instructions (to compare the two)
};

// Whether this processor's SHA instructions hash where `portable` is false.
bool shaInstructionsUsed();

void addBytes(Sha256& hash, const char* data, std::size_t size);

// The digest in 64 lower-case hexadecimal digits, as sha256sum shows it;
// the hash is spent.
std::string finishedDigest(Sha256& hash);
