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
