/*
 * Cuts padded names to their text and splits or joins names at separators fixed per platform at
 * compile time; nothing here checks that a file exists.
 */
#include "base/file_name.h"

#include "base/os.h"

std::string trimmedName(std::string_view name) {
  const auto first = name.find_first_not_of(' ');
  // Empty or all blanks: substr would throw on npos as its start.
  if (first == std::string_view::npos) return {};
  const auto last = name.find_last_not_of(' ');
  return std::string(name.substr(first, last - first + 1));
}

std::string fullPathOf(const std::string& trimmed) {
  std::string path;
  if (os::fullPath(trimmed, path) < 0) return trimmed;
  return path;
}

namespace {

#ifdef _WIN32
constexpr std::string_view separators = "/\\:";
bool isAbsolute(const std::string& name) {
  return (!name.empty() && (name[0] == '/' || name[0] == '\\')) ||
         (name.size() >= 2 && name[1] == ':');
}
#else
constexpr std::string_view separators = "/";
bool isAbsolute(const std::string& name) { return !name.empty() && name[0] == '/'; }
#endif

}  // namespace

NameParts partsOf(const std::string& name) {
  const std::size_t last = name.find_last_of(separators);
  if (last == std::string::npos) return {"", name};
  // "a/b.txt" has last = 1, giving "a/" and "b.txt"; "a/" gives an empty leaf.
  return {name.substr(0, last + 1), name.substr(last + 1)};
}

std::string nameBeside(const std::string& file, const std::string& name) {
  if (name.empty() || isAbsolute(name)) return name;
  // The folder keeps its separator, so plain joining suffices: "x" beside "a/b" is "a/x".
  return partsOf(file).folder + name;
}
