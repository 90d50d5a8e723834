// The SHA-256 of a particle file, worked out on a thread of its own while
// the run's threads read the file: the hash reads the file a second time
// through a descriptor of its own, from the operating system's cache, so
// that the run's reading is not held up and the page can name exactly
// which bytes gave its figures.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "output/report_page.h"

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

// The particle files a batch lists with their hashes (the report page, the
// results file): each is hashed the first time a run reads it, beside the
// run's reading, and listed when that run completes; a run of a file
// listed before lists nothing.
class FileListing {
 public:
  // The run's particle file, of that name, is open on fd and about to be
  // read; `given` is its name as the run's settings give it. Raises what
  // startHashing raises.
  void opened(const std::string& name, const std::string& given, int fd);
  // Waits for the hash, if one was started. Raises what finishHashing
  // raises, which fails the run: its figures could not be tied to the
  // file's bytes.
  void done();
  // The file as listed, once its run has completed with `records`
  // particles; nullptr when no file was hashed for the run.
  const PageParticleFile* listed(int64_t records);

 private:
  std::vector<std::string> paths_;  // of the files listed
  std::unique_ptr<ParticleFileHash> hashing_;
  PageParticleFile file_;
};
