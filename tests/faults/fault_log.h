// The log of the counting fault point (counting_fault_point.cpp), read back:
// one entry per operating-system call, with the standard input offset and
// the standard output size it met and whether it was made to fail.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "temporary_folder.h"

struct LoggedCall {
  std::string call;
  long inputOffset = 0;
  long outputSize = 0;
  bool failed = false;
  int error = 0;
};

inline std::vector<LoggedCall> readLog(const std::string& path) {
  std::vector<LoggedCall> calls;
  std::istringstream lines(readFile(path));
  for (std::string text; std::getline(lines, text);) {
    std::istringstream fields(text);
    LoggedCall call;
    std::string fail;
    fields >> call.call >> call.inputOffset >> call.outputSize >> fail >> call.error;
    call.failed = fail == "fail";
    calls.push_back(call);
  }
  return calls;
}
