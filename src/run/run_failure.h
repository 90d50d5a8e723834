// What ends a run, in the one form both faces of the program report it in:
// the diagnostic for standard error, the exit status and the kind as the
// diagnostic names it. A FatalError gives its own; memory that a line
// buffer could not get is out of memory; any other exception is a fault of
// uvred itself, never of its input: an internal failure, status 70.
#pragma once

#include <optional>
#include <string>

struct RunFailure {
  std::string diagnostic;  // every line ending in LF
  int status = 0;
  std::string kind;  // "file not found", ..., "internal failure"
};

// The failure of a batch's run as the batch reports it: its diagnostic line
// names the run's settings file first ("uvred: ms2.txt: file not found:
// ..."). The math stop keeps its three fixed lines and is followed by one of
// that form, so that standard error says which run stopped, -q or not.
RunFailure ofSettingsFile(RunFailure failure, const std::string& settings);

// Writes a diagnostic or a warning to standard error. Standard error is the
// last place to say anything: if writing there fails too, there is nowhere
// left to report it, and the exit status still tells.
void writeToStandardError(const std::string& text);

// The failure of the exception being handled; call it inside a catch block.
RunFailure currentFailure();

// Runs step(); the failure of whatever it raised, nothing when it returned.
template <typename Step>
std::optional<RunFailure> failureOf(Step&& step) {
  try {
    step();
  } catch (...) {
    return currentFailure();
  }
  return std::nullopt;
}
