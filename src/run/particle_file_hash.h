// The SHA-256 of a particle file, worked out on a thread of its own while
// the run's threads read the file. Only a regular file is hashed: the hash
// reads it a second time through a descriptor of its own, from the
// operating system's cache, so that the run's reading is not held up; a
// pipe, a FIFO or a device would give a second reader other bytes (or take
// the run's), so it is read once, by the run, and not hashed. The file's
// state (os::FileState) is taken before and after the hash's reading and
// must be the one the run opened: the digest is then of the very bytes
// the run read, and the page can name them.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "base/os.h"

struct ParticleFileHash {
  std::string path;       // full path, for diagnostics
  os::FileState opened;   // the file as the run opened it
  int fd = -1;
  std::thread worker;
  std::atomic<bool> stopped{false};
  std::string digest;     // once finished
  int error = 0;          // the error of a read that failed
  bool changed = false;   // the file's state is not the one the run opened

  ParticleFileHash() = default;
  ParticleFileHash(const ParticleFileHash&) = delete;
  ParticleFileHash& operator=(const ParticleFileHash&) = delete;
  ~ParticleFileHash();  // stops the thread and waits for it, should nobody have
};

// Starts hashing the regular file of that name, which the run holds open
// on particleFd and opened in state `opened`. Raises FatalError with
// openFailure's kinds when it cannot be opened again, and CannotOpen when
// the name no longer names that file.
void startHashing(ParticleFileHash& hash, const std::string& name, const std::string& path,
                  int particleFd, const os::FileState& opened);

// Waits for the hash and gives its 64 hexadecimal digits. Raises FatalError
// ReadFailure naming the file when a read failed, or when the file changed
// while it was read.
std::string finishHashing(ParticleFileHash& hash);

// The run failed and its figures are none to tie to the bytes: the hash
// stops at its next block, and is waited for only that long. Never raises.
void stopHashing(ParticleFileHash& hash);
