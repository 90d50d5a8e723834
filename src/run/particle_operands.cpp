/*
 * Turns operands into one flat list of file names, in the order of the operands. Each operand is
 * first expanded as a wildcard, and a match that is a folder is then replaced by the particle
 * files directly in it. Nothing removes duplicates, so a file named twice is listed twice.
 */
#include "run/particle_operands.h"

#include <algorithm>
#include <cctype>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"

namespace {

bool isParticleFileName(const std::string& name) {
  constexpr std::string_view extension = ".dpm";
  // A bare ".dpm" has no name before its extension and is not taken.
  if (name.size() <= extension.size()) return false;
  for (std::size_t i = 0; i < extension.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - extension.size() + i])) !=
        extension[i])
      return false;
  return true;
}

void addFolder(const std::string& folder, std::vector<std::string>& files) {
  std::vector<std::string> entries;
  if (const int error = os::folderEntries(folder, entries); error < 0)
    throw openFailure(-error, fullPathOf(folder));
  std::vector<std::string> found;
  const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  for (const std::string& entry : entries) {
    // The current folder's files by their own names, as the shell's *.dpm
    // would give them.
    std::string name = folder == "." ? std::string() : folder;
    if (!name.empty() && !separated) name += '/';
    name += entry;
    // A folder named x.dpm is left out here, so folders are not searched in depth.
    if (isParticleFileName(entry) && !os::isFolder(name)) found.push_back(name);
  }
  if (found.empty())
    throw FatalError{FailureKind::FileNotFound, fullPathOf(folder),
                     "the folder holds no particle file (*.dpm)"};
  // Only this folder's names are sorted; those already in files keep their places.
  std::sort(found.begin(), found.end());
  files.insert(files.end(), found.begin(), found.end());
}

}  // namespace

std::vector<std::string> particleFilesOf(const std::vector<std::string>& operands) {
  std::vector<std::string> files;
  for (const std::string& operand : operands) {
    std::vector<std::string> matches = os::wildcardMatches(operand);
    // An operand that matches nothing stays in the list as typed, rather than vanishing from the
    // study.
    if (matches.empty()) matches.push_back(operand);
    std::sort(matches.begin(), matches.end());
    for (const std::string& name : matches) {
      if (os::isFolder(name))
        addFolder(name, files);
      else
        files.push_back(name);
    }
  }
  return files;
}
