#include "run/particle_file_hash.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "base/fatal_error.h"
#include "base/os.h"
#include "fatal_expectation.h"
#include "run/particle_file_state.h"
#include "temporary_folder.h"

namespace {

struct OpenFile {
  explicit OpenFile(const std::string& path) : fd(os::openForReading(path)) {}
  ~OpenFile() {
    if (fd >= 0) (void)os::closeFile(fd);
  }
  int fd;
};

TEST(ParticleFileHash, IsTheDigestOfTheFileAsTheRunOpenedIt) {
  TemporaryFolder folder;
  const std::string path = folder.file("output.dpm");
  writeFile(path, "abc");
  const OpenFile run(path);
  ASSERT_GE(run.fd, 0);
  ParticleFileHash hash;
  startHashing(hash, path, path, run.fd, *stateOf(run.fd));
  EXPECT_EQ(finishHashing(hash),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Written to after the run opened it: the digest would be of bytes no run
// read.
TEST(ParticleFileHash, OfAFileChangedSinceTheRunOpenedItFails) {
  TemporaryFolder folder;
  const std::string path = folder.file("output.dpm");
  writeFile(path, "abc");
  const OpenFile run(path);
  ASSERT_GE(run.fd, 0);
  const os::FileState opened = *stateOf(run.fd);
  writeFile(path, "abcd");
  ParticleFileHash hash;
  startHashing(hash, path, path, run.fd, opened);
  expectFatal([&] { finishHashing(hash); }, FailureKind::ReadFailure, path,
              "the file changed while it was read");
}

// A run that failed at its first record of a file of many gigabytes does
// not wait for the hash of the whole file.
TEST(ParticleFileHash, StoppedAtTheNextBlockWhenTheRunFailed) {
  TemporaryFolder folder;
  const std::string path = folder.file("output.dpm");
  writeFile(path, "");
  std::filesystem::resize_file(path, std::uintmax_t{64} << 30);  // sparse: reads as zeros
  const OpenFile run(path);
  ASSERT_GE(run.fd, 0);
  const auto start = std::chrono::steady_clock::now();
  {
    ParticleFileHash hash;
    startHashing(hash, path, path, run.fd, *stateOf(run.fd));
    stopHashing(hash);
    EXPECT_TRUE(hash.digest.empty());
  }
  // Hashing 64 GiB takes minutes; a stop takes a block.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
