// Files of the source tree that end-to-end tests hold the program to: the
// fenced blocks of the README and of docs/, which must be what the program
// writes, the commands they show, which must run, and the examples, which
// tests run as a user would.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "temporary_folder.h"

// A file of the source tree, by its path relative to the tree's root.
inline std::string sourceFile(const std::string& name) {
  return readFile(std::string(UVRED_SOURCE_DIR) + "/" + name);
}

// The fenced block of the page (README.md, docs/...) whose first line
// begins with `start`, its lines ending as `lineEnd`; a text saying so when
// there is none.
inline std::string documentedBlock(const std::string& page, const std::string& start,
                                   const std::string& lineEnd = "\n") {
  const std::string text = sourceFile(page);
  for (std::size_t fence = text.find("```"); fence != std::string::npos;
       fence = text.find("```", fence + 3)) {
    const std::size_t first = text.find('\n', fence) + 1;
    if (text.compare(first, start.size(), start) != 0) continue;
    const std::size_t end = text.find("\n```", first);
    std::string block;
    for (std::size_t at = first; at <= end; ++at)
      block += text[at] == '\n' ? lineEnd : std::string(1, text[at]);
    return block;
  }
  return "no block of " + page + " beginning with " + start;
}

// The arguments of every `uvred ...` command that a shell block of the page
// runs in examples/ (a block opening with `cd examples`), split at blanks.
inline std::vector<std::vector<std::string>> documentedExampleCommands(const std::string& page) {
  const std::string text = sourceFile(page);
  const std::string opening = "```sh\ncd examples\n";
  std::vector<std::vector<std::string>> commands;
  for (std::size_t at = text.find(opening); at != std::string::npos;
       at = text.find(opening, at + 1)) {
    const std::size_t first = at + opening.size();
    std::istringstream block(text.substr(first, text.find("\n```", first) - first));
    for (std::string line; std::getline(block, line);) {
      std::istringstream words(line);
      std::string word;
      if (!(words >> word) || word != "uvred") continue;
      std::vector<std::string>& arguments = commands.emplace_back();
      while (words >> word) arguments.push_back(word);
    }
  }
  return commands;
}

// The example particle file, its three organisms' settings files and their
// organisms table, copied into the folder.
inline void copyExamples(const TemporaryFolder& folder) {
  for (const char* name : {"output.dpm", "ms2.txt", "t1uv.txt", "qbeta.txt", "organisms.csv"})
    writeFile(folder.file(name), sourceFile(std::string("examples/") + name));
}
