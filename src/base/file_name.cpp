#include "base/file_name.h"

#include "base/os.h"

std::string trimmedName(std::string_view name) {
  const auto first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = name.find_last_not_of(' ');
  return std::string(name.substr(first, last - first + 1));
}

std::string fullPathOf(const std::string& trimmed) {
  std::string path;
  if (os::fullPath(trimmed, path) < 0) return trimmed;
  return path;
}
