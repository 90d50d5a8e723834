// File names as the settings and the console give them: 40 blank-padded
// characters, of which leading and trailing blanks are dropped before use;
// blanks inside the name stay. Diagnostics name a file by its full path.
#pragma once

#include <string>
#include <string_view>

std::string trimmedName(std::string_view name);

// The absolute path of the trimmed name, relative names against the current
// directory. Falls back to the name itself when the current directory cannot
// be had, so that a diagnostic still says which file was meant.
std::string fullPathOf(const std::string& trimmed);

// The name with its folder part, as the system reads names: the folder is
// everything up to the last separator ('/', on Windows also '\' and a
// drive's ':'), kept with it; empty for a name in the current folder.
struct NameParts {
  std::string folder;  // "" or ending in its separator: "a/", "/", "C:\"
  std::string leaf;
};
NameParts partsOf(const std::string& name);

// A name read from inside `file` for a file beside it: a relative name goes
// to the folder of `file`, as build and configuration files resolve theirs;
// an absolute one (and on Windows one with a drive or from the drive's
// root) stays as it is.
std::string nameBeside(const std::string& file, const std::string& name);
