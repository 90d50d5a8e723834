// A particle file's state (os::FileState) as a run opened it, and the one
// rule for every reading of it, the run's and its hash's: the file must be
// in that state when the reading ends. A file appended to or rewritten
// meanwhile gave figures of no one version of it, and a kept read or a
// digest of it would name bytes that no run read. A pipe, a FIFO or a
// device has no state, and is read once.
#pragma once

#include <optional>
#include <string>

#include "base/fatal_error.h"
#include "base/os.h"

// The state of the regular file open on fd; none for any other kind.
inline std::optional<os::FileState> stateOf(int fd) {
  os::FileState state;
  if (!os::fileState(fd, state)) return std::nullopt;
  return state;
}

// Whether the file open on fd is still in the state it was opened in.
inline bool stillAsOpened(int fd, const os::FileState& opened) {
  const std::optional<os::FileState> now = stateOf(fd);
  return now && *now == opened;
}

inline FatalError changedWhileRead(const std::string& path) {
  return FatalError{FailureKind::ReadFailure, path, "the file changed while it was read"};
}
