/*
 * Hashes a particle file on a worker thread through a second descriptor, and keeps account of the
 * file versions already listed. For each run the calls go nextRun, opened, done, listed: opened
 * builds the version's key and starts a hash unless that key is listed, done collects the digest
 * or stops the thread, and listed records the key. The worker leaves its results in the shared
 * ParticleFileHash, and the caller reads them only after joining it; the atomic stop flag alone is
 * written while the worker runs.
 */
#include "run/particle_file_hash.h"

#include <algorithm>
#include <vector>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/sha256.h"
#include "run/particle_file_state.h"

namespace {

constexpr std::size_t hashBlock = std::size_t{1} << 20;

void hashFile(ParticleFileHash& hash) {
  if (!stillAsOpened(hash.fd, hash.opened)) {
    hash.changed = true;
    return;
  }
  Sha256 sha;
  std::vector<char>& block = hash.block;
  while (!hash.stopped.load(std::memory_order_relaxed)) {
    const long got = os::readSome(hash.fd, block.data(), block.size());
    if (got < 0) {
      hash.error = static_cast<int>(-got);
      return;
    }
    if (got == 0) {
      hash.changed = !stillAsOpened(hash.fd, hash.opened);
      if (!hash.changed) hash.digest = finishedDigest(sha);
      return;
    }
    addBytes(sha, block.data(), static_cast<std::size_t>(got));
  }
}

// Joins before closing, since the worker still uses fd and block. May run twice: the destructor
// calls it again after finishHashing.
void waitForThread(ParticleFileHash& hash) {
  if (hash.worker.joinable()) hash.worker.join();
  if (hash.fd >= 0) (void)os::closeFile(hash.fd);
  hash.fd = -1;
  std::vector<char>().swap(hash.block);
}

}  // namespace

ParticleFileHash::~ParticleFileHash() { stopHashing(*this); }

void startHashing(ParticleFileHash& hash, const std::string& name, const std::string& path,
                  int particleFd, const os::FileState& opened) {
  hash.path = path;
  hash.opened = opened;
  const int fd = os::openForReading(name);
  if (fd < 0) throw openFailure(-fd, path);
  // Stored before the identity check, so that the destructor closes it if that check throws.
  hash.fd = fd;
  if (!os::sameFile(os::identityOfOpen(fd), os::identityOfOpen(particleFd)))
    throw FatalError{FailureKind::CannotOpen, path, "the file was replaced while it was read"};
  hash.block.assign(hashBlock, '\0');
  // The thread keeps a reference, so hash must stay where it is until the join.
  hash.worker = std::thread([&hash] { hashFile(hash); });
}

std::string finishHashing(ParticleFileHash& hash) {
  waitForThread(hash);
  if (hash.error != 0)
    throw FatalError{FailureKind::ReadFailure, hash.path, os::errorText(hash.error)};
  if (hash.changed) throw changedWhileRead(hash.path);
  return hash.digest;
}

void stopHashing(ParticleFileHash& hash) {
  hash.stopped.store(true, std::memory_order_relaxed);
  waitForThread(hash);
}

void FileListing::nextRun() {
  file_ = PageParticleFile{};
  key_.clear();
}

void FileListing::opened(const std::string& name, const std::string& given, int fd,
                         const std::optional<os::FileState>& state) {
  file_ = PageParticleFile{};
  file_.name = given;
  file_.path = fullPathOf(name);
  if (!state) {
    // The counter keeps two reads of one pipe apart: "read 1", then "read 2".
    key_ = file_.path + "\nread " + std::to_string(++streamsRead_);
    return;
  }
  key_ = file_.path + '\n' + std::to_string(state->device) + ':' + std::to_string(state->file) +
         ':' + std::to_string(state->size) + ':' + std::to_string(state->modified) + ':' +
         std::to_string(state->changed);
  if (std::find(keys_.begin(), keys_.end(), key_) != keys_.end()) return;
  file_.size = state->size;
  file_.modifiedKnown = os::modificationTime(fd, file_.modified);
  hashing_ = std::make_unique<ParticleFileHash>();
  startHashing(*hashing_, name, file_.path, fd, *state);
}

void FileListing::done(bool runFailed) {
  if (!hashing_) return;
  // Moved out first, so that hashing_ is empty even when finishHashing throws.
  const std::unique_ptr<ParticleFileHash> hashing = std::move(hashing_);
  if (runFailed)
    stopHashing(*hashing);
  else
    file_.sha256 = finishHashing(*hashing);
}

// The key is recorded only here, so a version whose run failed earlier is hashed again next time.
// The pointer is to file_, which the next run overwrites.
const PageParticleFile* FileListing::listed(int64_t records) {
  if (key_.empty() || std::find(keys_.begin(), keys_.end(), key_) != keys_.end()) return nullptr;
  file_.records = records;
  keys_.push_back(key_);
  return &file_;
}
