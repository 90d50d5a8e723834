/*
 * Checks the SHA-256 digests against known vectors, against themselves when the input comes in
 * pieces, and against the sha256sum tool. digestOf hashes a message in one go and is the yardstick
 * for the pieces. The random inputs use fixed seeds, so a failure comes back on the next run.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "picture_checks.h"
#include "temporary_folder.h"

namespace {

// A new Sha256 for each message, with portable chosen before the first byte goes in.
std::string digestOf(const std::string& bytes, bool portable = false) {
  Sha256 hash;
  hash.portable = portable;
  addBytes(hash, bytes.data(), bytes.size());
  return finishedDigest(hash);
}

TEST(Sha256, TheTestVectorsOfTheStandard) {
  const std::pair<std::string, const char*> vectors[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
       "lmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // Both ways of working the rounds, where the processor has the instructions.
  for (const bool portable : {false, true})
    for (const auto& [message, digest] : vectors)
      EXPECT_EQ(digestOf(message, portable), digest)
          << message.size() << " bytes, portable " << portable;
  // Noted in the test results, since a pass on a processor without the instructions says nothing
  // about them.
  RecordProperty("sha_instructions", shaInstructionsUsed() ? "used" : "absent");
}

TEST(Sha256, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  std::mt19937 random(4);
  std::string bytes(5000, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  const std::string whole = digestOf(bytes);
  // Sizes just below, at and above the 64-byte block, so that pieces end inside a block, on its
  // edge and beyond it. The last piece may be shorter: 5000 bytes in sevens leave 2.
  for (const std::size_t piece : {1u, 7u, 55u, 56u, 63u, 64u, 65u, 1000u}) {
    Sha256 hash;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      addBytes(hash, bytes.data() + at, std::min(piece, bytes.size() - at));
    EXPECT_EQ(finishedDigest(hash), whole) << piece;
  }
}

// Lengths around the padding's edges and beyond a block, against the
// system's own tool.
TEST(Sha256, AsSha256sumOnRandomFiles) {
  if (runCommand("command -v sha256sum").status != 0) GTEST_SKIP() << "no sha256sum";
  TemporaryFolder folder;
  std::mt19937 random(8);
  // Padding adds at least 9 bytes, a marker and an 8-byte length. So 55 bytes still fit one block
  // and 56 need a second; 119 fit two and 120 need a third.
  for (const std::size_t size : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 4097u,
                                 1u << 20, (1u << 20) + 13u}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string path = folder.file("random" + std::to_string(size));
    writeFile(path, bytes);
    const CommandResult sum = runCommand("sha256sum '" + path + "'");
    ASSERT_EQ(sum.status, 0);
    // The tool prints 64 hexadecimal digits and then the file name, which is cut off here.
    EXPECT_EQ(digestOf(bytes), sum.out.substr(0, 64)) << size;
    EXPECT_EQ(digestOf(bytes, true), sum.out.substr(0, 64)) << size;
  }
}

}  // namespace
