// The particle files a study's operands stand for: a folder stands for the
// .dpm files in it (any case of the extension, as Windows names them),
// sorted by name, so that a folder of a hundred design points is one
// operand; on Windows an operand holding * or ? stands for what it
// matches there, sorted by name, since cmd hands the pattern on as it is.
// Anything else is a particle file's name, whose run meets whatever is
// wrong with it.
#pragma once

#include <string>
#include <vector>

// Raises FatalError FileNotFound naming a folder's full path when it holds
// no .dpm file, and openFailure's kinds for a folder that cannot be
// listed.
std::vector<std::string> particleFilesOf(const std::vector<std::string>& operands);
