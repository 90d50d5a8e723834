// Files of the source tree that end-to-end tests hold the program to: the
// README's fenced blocks, which must be what the program writes, and the
// examples, which tests run as a user would.
#pragma once

#include <string>

#include "temporary_folder.h"

// A file of the source tree, by its path relative to the tree's root.
inline std::string sourceFile(const std::string& name) {
  return readFile(std::string(UVRED_SOURCE_DIR) + "/" + name);
}

// The fenced block of the README whose first line begins with `start`, its
// lines ending as `lineEnd`; a text saying so when there is none.
inline std::string readmeBlock(const std::string& start, const std::string& lineEnd = "\n") {
  const std::string readme = sourceFile("README.md");
  const std::size_t begin = readme.find("```\n" + start);
  if (begin == std::string::npos) return "no block beginning with " + start;
  const std::size_t end = readme.find("\n```\n", begin);
  std::string block;
  for (std::size_t at = begin + 4; at <= end; ++at)
    block += readme[at] == '\n' ? lineEnd : std::string(1, readme[at]);
  return block;
}

// The example particle file and its three organisms' settings files, copied
// into the folder.
inline void copyExamples(const TemporaryFolder& folder) {
  for (const char* name : {"output.dpm", "ms2.txt", "t1uv.txt", "qbeta.txt"})
    writeFile(folder.file(name), sourceFile(std::string("examples/") + name));
}
