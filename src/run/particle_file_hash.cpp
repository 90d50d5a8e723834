#include "run/particle_file_hash.h"

#include <algorithm>
#include <vector>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "base/sha256.h"
#include "run/file_plan.h"

namespace {

constexpr std::size_t hashBlock = std::size_t{1} << 20;

}  // namespace

ParticleFileHash::~ParticleFileHash() {
  if (worker.joinable()) worker.join();
  if (fd >= 0) (void)os::closeFile(fd);
}

void startHashing(ParticleFileHash& hash, const std::string& name, const std::string& path,
                  int particleFd) {
  hash.path = path;
  const int fd = os::openForReading(name);
  if (fd < 0) throw openFailure(-fd, path);
  hash.fd = fd;
  if (!os::sameFile(os::identityOfOpen(fd), os::identityOfOpen(particleFd)))
    throw FatalError{FailureKind::CannotOpen, path, "the file was replaced while it was read"};
  hash.worker = std::thread([&hash] {
    Sha256 sha;
    std::vector<char> block(hashBlock);
    for (;;) {
      const long got = os::readSome(hash.fd, block.data(), block.size());
      if (got < 0) {
        hash.error = static_cast<int>(-got);
        return;
      }
      if (got == 0) break;
      addBytes(sha, block.data(), static_cast<std::size_t>(got));
    }
    hash.digest = finishedDigest(sha);
  });
}

std::string finishHashing(ParticleFileHash& hash) {
  if (hash.worker.joinable()) hash.worker.join();
  if (hash.fd >= 0) (void)os::closeFile(hash.fd);
  hash.fd = -1;
  if (hash.error != 0)
    throw FatalError{FailureKind::ReadFailure, hash.path, os::errorText(hash.error)};
  return hash.digest;
}

void FileListing::opened(const std::string& name, const std::string& given, int fd) {
  const std::string path = fullPathOf(name);
  if (std::find(paths_.begin(), paths_.end(), path) != paths_.end()) return;
  file_ = PageParticleFile{};
  file_.name = given;
  file_.path = path;
  file_.size = os::fileSize(fd);
  file_.modifiedKnown = os::modificationTime(fd, file_.modified);
  hashing_ = std::make_unique<ParticleFileHash>();
  startHashing(*hashing_, name, path, fd);
}

void FileListing::done() {
  if (!hashing_) {
    file_ = PageParticleFile{};
    return;
  }
  const std::unique_ptr<ParticleFileHash> hashing = std::move(hashing_);
  file_.sha256 = finishHashing(*hashing);
}

const PageParticleFile* FileListing::listed(int64_t records) {
  if (file_.sha256.empty()) return nullptr;
  file_.records = records;
  paths_.push_back(file_.path);
  return &file_;
}
