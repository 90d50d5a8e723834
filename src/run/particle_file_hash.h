// The SHA-256 of a particle file, worked out on a thread of its own while
// the run's threads read the file: the hash reads the file a second time
// through a descriptor of its own, from the operating system's cache, so
// that the run's reading is not held up and the page can name exactly
// which bytes gave its figures.
#pragma once

#include <string>
#include <thread>

struct ParticleFileHash {
  std::string path;  // full path, for diagnostics
  int fd = -1;
  std::thread worker;
  std::string digest;  // once finished
  int error = 0;       // the error of a read that failed

  ParticleFileHash() = default;
  ParticleFileHash(const ParticleFileHash&) = delete;
  ParticleFileHash& operator=(const ParticleFileHash&) = delete;
  ~ParticleFileHash();  // waits for the thread, should nobody have
};

// Starts hashing the file of that name, which the run holds open on
// particleFd. Raises FatalError with openFailure's kinds when it cannot be
// opened again, and CannotOpen when the name no longer names that file.
void startHashing(ParticleFileHash& hash, const std::string& name, const std::string& path,
                  int particleFd);

// Waits for the hash and gives its 64 hexadecimal digits. Raises FatalError
// ReadFailure naming the file when a read failed.
std::string finishHashing(ParticleFileHash& hash);
