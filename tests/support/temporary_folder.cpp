/*
 * Ties a uniquely named folder's life to an object, and moves whole files in binary mode so that
 * line ends stay as given.
 */
#include "temporary_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "uvred-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so path is taken from pattern only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
  path = pattern;
  // Open to every user, so that a test can run the program unprivileged.
  ::chmod(path.c_str(), 0777);
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // Restores access a test may have taken away, without which the entries could not be removed.
  std::filesystem::permissions(path, std::filesystem::perms::all, ignored);
  std::filesystem::remove_all(path, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  // An empty or unopened file inserts nothing, so the result is "" without an exception.
  bytes << file.rdbuf();
  return bytes.str();
}

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
