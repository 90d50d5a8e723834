/*
 * Turns a stream of bytes, split in any way, into a SHA-256 digest in hexadecimal. Bytes enter
 * through addBytes, which keeps an incomplete block in the Sha256 object and hands complete
 * 64-byte blocks to compressBlocks; that picks the portable rounds or the processor's own, and
 * both update the same eight state words. finishedDigest sends its padding through addBytes as
 * well, so it must come last and only once for a hash: afterwards the state includes the padding.
 */
#include "base/sha256.h"

#include "base/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define UVRED_SHA_INSTRUCTIONS 1
#endif

namespace {

constexpr uint32_t roundConstants[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u,
    0xab1c5ed5u, 0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu,
    0x9bdc06a7u, 0xc19bf174u, 0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu,
    0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau, 0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u,
    0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u, 0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu,
    0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u, 0xa2bfe8a1u, 0xa81a664bu,
    0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u, 0x19a4c116u,
    0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u,
    0xc67178f2u};

// n must lie between 1 and 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
constexpr uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void compress(std::array<uint32_t, 8>& state, const unsigned char* block) {
  uint32_t w[64];
  // The words are big-endian whatever the machine's order: bytes 80 00 00 01 give 0x80000001.
  // Widening to uint32_t first keeps the shift by 24 out of signed int.
  for (std::size_t t = 0; t < 16; ++t)
    w[t] = uint32_t{block[4 * t]} << 24 | uint32_t{block[4 * t + 1]} << 16 |
           uint32_t{block[4 * t + 2]} << 8 | uint32_t{block[4 * t + 3]};
  for (int t = 16; t < 64; ++t) {
    const uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
    const uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int t = 0; t < 64; ++t) {
    const uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                        roundConstants[t] + w[t];
    const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // Runs from h down so that each variable takes its neighbour's old value: e needs d before d
    // is overwritten, and a comes last because b takes the old a.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

#ifdef UVRED_SHA_INSTRUCTIONS
// The same rounds on the processor's SHA extensions, four at a time, which
// hash several times faster: fast enough to keep up with a file's reading.
// The state is held as the instructions want it, ABEF and CDGH.
__attribute__((target("sha,sse4.1,ssse3"))) void compressWithInstructions(
    std::array<uint32_t, 8>& state, const unsigned char* blocks, std::size_t count) {
  const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
  __m128i abef = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
  low = _mm_shuffle_epi32(low, 0xB1);
  abef = _mm_shuffle_epi32(abef, 0x1B);
  // Named from the top lane, low is now CDAB and abef still EFGH, so the blend yields CDGH. It has
  // to precede the next line, which replaces EFGH by ABEF.
  __m128i cdgh = _mm_blend_epi16(abef, low, 0xF0);
  abef = _mm_alignr_epi8(low, abef, 8);
  for (; count > 0; --count, blocks += 64) {
    const __m128i abefBefore = abef;
    const __m128i cdghBefore = cdgh;
    __m128i words[4];
    // Unrolled, so that the four words of the schedule stay in registers.
#pragma GCC unroll 16
    for (int g = 0; g < 16; ++g) {
      __m128i& w = words[g % 4];
      if (g < 4) {
        w = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + std::ptrdiff_t{16} * g)),
            byteOrder);
      } else {
        const __m128i& back1 = words[(g - 1) % 4];
        const __m128i& back2 = words[(g - 2) % 4];
        const __m128i& back3 = words[(g - 3) % 4];
        __m128i next = _mm_sha256msg1_epu32(w, back3);  // w holds the words 16 back
        // Adds the words 7 back: g = 4 makes words 16 to 19, and a shift by one word across back2
        // and back1 gives words 9 to 12.
        next = _mm_add_epi32(next, _mm_alignr_epi8(back1, back2, 4));
        w = _mm_sha256msg2_epu32(next, back1);
      }
      __m128i message = _mm_add_epi32(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                             &roundConstants[std::ptrdiff_t{4} * g])));
      // Each instruction does two rounds with the low two lanes of message and returns the new
      // ABEF, while the old ABEF serves as the new CDGH. The variables thus swap roles here and
      // swap back at the second call, for which the upper two lanes are moved down.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
      message = _mm_shuffle_epi32(message, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  cdgh = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, cdgh, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(cdgh, feba, 8));
}

#endif

void compressBlocks(const Sha256& hash, std::array<uint32_t, 8>& state, const unsigned char* blocks,
                    std::size_t count) {
#ifdef UVRED_SHA_INSTRUCTIONS
  if (!hash.portable && hasShaInstructions()) {
    compressWithInstructions(state, blocks, count);
    return;
  }
#endif
  for (; count > 0; --count, blocks += 64) compress(state, blocks);
}

}  // namespace

bool shaInstructionsUsed() {
#ifdef UVRED_SHA_INSTRUCTIONS
  return hasShaInstructions();
#else
  return false;
#endif
}

// Between calls held stays below 64. With 60 bytes held, 10 more complete the block with 4,
// compress it and leave 6 held.
void addBytes(Sha256& hash, const char* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  hash.length += size;
  if (hash.held > 0) {
    while (size > 0 && hash.held < hash.block.size()) {
      hash.block[hash.held++] = *bytes++;
      --size;
    }
    if (hash.held < hash.block.size()) return;
    compressBlocks(hash, hash.state, hash.block.data(), 1);
    hash.held = 0;
  }
  // Whole blocks straight from the caller's bytes, without a copy.
  const std::size_t whole = size / hash.block.size();
  compressBlocks(hash, hash.state, bytes, whole);
  bytes += whole * hash.block.size();
  size -= whole * hash.block.size();
  for (; size > 0; --size) hash.block[hash.held++] = *bytes++;
}

std::string finishedDigest(Sha256& hash) {
  // Taken before the padding, since addBytes counts those bytes in length too.
  const uint64_t bits = hash.length * 8;
  // A one bit, zeros to 56 bytes past a block's start, the length in bits.
  char padding[72] = {static_cast<char>(0x80)};
  // Includes the 0x80 byte and ranges from 1 to 64, within the array's 72: 3 held bytes take 53,
  // while 56 held leave no room for the length and take 64, running into a further block.
  const std::size_t zeros = (hash.held < 56 ? 56 : 120) - hash.held;
  addBytes(hash, padding, zeros);
  char tail[8];
  for (int k = 0; k < 8; ++k) tail[k] = static_cast<char>((bits >> (56 - 8 * k)) & 0xffu);
  addBytes(hash, tail, sizeof tail);
  constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (const uint32_t word : hash.state)
    for (int shift = 28; shift >= 0; shift -= 4) text += digits[(word >> shift) & 0xfu];
  return text;
}
