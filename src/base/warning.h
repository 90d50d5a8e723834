// A warning: a figure that may not be what the user meant, or input that
// was not read, said without ending the run. The engine collects them as
// records while it reads a file or evaluates a run; each face decides where
// they go (standard error, the report page, Python's warnings), so that
// every face says the same words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Warning {
  std::string text;  // what it says, without a prefix or a line end
  std::string path;  // the full path of the file it concerns; "" for none
  int64_t line = 0;  // the line of that file it concerns, from 1; 0 for none
};

using Warnings = std::vector<Warning>;

// "<path>: line <N>: <text>", without the parts it lacks.
inline std::string warningText(const Warning& warning) {
  std::string text;
  if (!warning.path.empty()) text += warning.path + ": ";
  if (warning.line > 0) text += "line " + std::to_string(warning.line) + ": ";
  return text + warning.text;
}
