// A folder of the test's own under the system's temporary folder ($TMPDIR,
// else /tmp), removed with everything in it when the test ends, and the
// whole-file reads and writes that tests compare bytes with.
#pragma once

#include <string>

struct TemporaryFolder {
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  std::string path;
  std::string file(const std::string& name) const { return path + "/" + name; }
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
