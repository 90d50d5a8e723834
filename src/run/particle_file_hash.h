// The SHA-256 of a particle file, worked out on a thread of its own while
// the run's threads read the file, and the listing of each version of each
// file a batch reads. Only a regular file is hashed: the hash reads it a
// second time through a descriptor of its own, from the operating system's
// cache, so that the run's reading is not held up; a pipe, a FIFO or a
// device would give a second reader other bytes (or take the run's), so it
// is read once, by the run, and not hashed. The file's state is taken
// before and after the hash's reading and must be the one the run opened
// (particle_file_state.h): the digest is then of the very bytes the run
// read, and the page can name them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/os.h"
#include "output/report_page.h"

struct ParticleFileHash {
  std::string path;      // full path, for diagnostics
  os::FileState opened;  // the file as the run opened it
  int fd = -1;
  std::thread worker;
  // The hash's reading buffer, taken before the thread starts and given
  // back once it has ended, so that the memory a run holds at its peak is
  // the same whichever of the hash and the run's reading ends first.
  std::vector<char> block;
  std::atomic<bool> stopped{false};
  std::string digest;    // once finished
  int error = 0;         // the error of a read that failed
  bool changed = false;  // the file's state is not the one the run opened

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

// The versions of the particle files a batch lists with their hashes (the
// report page, the results file): a file in another state than a version
// listed before (rewritten between two runs) is another version. Each is
// hashed the first time a run reads it, beside the run's reading, and
// listed when that run completes; a later run of a version listed before
// lists nothing. A pipe, a FIFO or a device is a version of its own at
// every read, and is not hashed.
class FileListing {
 public:
  // A run begins: nothing of the last run's file is its.
  void nextRun();
  // The run's particle file, of that name, is open on fd in state `state`
  // (none for a stream) and about to be read; `given` is its name as the
  // run's settings give it. Raises what startHashing raises.
  void opened(const std::string& name, const std::string& given, int fd,
              const std::optional<os::FileState>& state);
  // Waits for the hash, if one was started, or stops it where the run
  // failed. Raises what finishHashing raises, which fails the run: its
  // figures could not be tied to the file's bytes.
  void done(bool runFailed = false);
  // What tells the version the run read from every other of the batch;
  // "" where its particle file was not opened.
  const std::string& key() const { return key_; }
  // The file as listed, once its run has completed with `records`
  // particles; nullptr where a run before listed this version.
  const PageParticleFile* listed(int64_t records);

 private:
  std::vector<std::string> keys_;  // of the versions listed
  std::unique_ptr<ParticleFileHash> hashing_;
  PageParticleFile file_;
  std::string key_;
  int64_t streamsRead_ = 0;
};
