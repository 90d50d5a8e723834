#include "output/output_file.h"

#include <cerrno>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/interrupts.h"
#include "base/os.h"

OutputFile openOutputFile(const std::string& name) {
  OutputFile file;
  if (name == "-") {
    file.fd = 1;
    file.path = standardOutputName;
    file.standardOutput = true;
    return file;
  }
  file.path = fullPathOf(name);
  const int fd = os::openForWriting(name);
  if (fd < 0) throw openFailure(-fd, file.path);
  file.fd = fd;
  return file;
}

void startOutputFile(OutputFile& file) {
  // A device or a pipe (/dev/null, /dev/stdout) has nothing to empty and
  // would refuse the cut.
  if (file.standardOutput || os::fileSize(file.fd) < 0) return;
  if (int error = os::truncateAt(file.fd, 0); error < 0)
    throw FatalError{FailureKind::WriteFailure, file.path, os::errorText(-error)};
}

void writeOutputFile(OutputFile& file, const std::string& bytes) {
  if (int error = os::writeAll(file.fd, bytes.data(), bytes.size()); error < 0) {
    // A full disk takes part of a row: what is left of it goes, so that a
    // reader meets only whole rows. The write failure is what is reported,
    // cut back or not.
    if (!file.standardOutput && os::fileSize(file.fd) > file.written)
      (void)os::truncateAt(file.fd, file.written);
    throw FatalError{FailureKind::WriteFailure, file.path, os::errorText(-error)};
  }
  file.written += static_cast<long long>(bytes.size());
}

void closeOutputFile(OutputFile& file) {
  if (file.fd < 0 || file.standardOutput) return;
  const int error = os::closeFile(file.fd);
  file.fd = -1;
  if (error < 0) throw FatalError{FailureKind::WriteFailure, file.path, os::errorText(-error)};
}

namespace {

// A new file beside `name` to write it through: the first of name.part,
// name.part2, ... that is not there, so that no file of the user's is
// touched. Returns the descriptor, or -error.
int createTemporaryBeside(const std::string& name, std::string& temporary) {
  constexpr int attempts = 100;
  int fd = -EEXIST;
  for (int n = 1; n <= attempts && fd == -EEXIST; ++n) {
    temporary = name + ".part" + (n == 1 ? "" : std::to_string(n));
    fd = os::createForWriting(temporary);
  }
  return fd;
}

void writeThroughTemporary(const std::string& name, const std::string& path,
                           const std::string& bytes) {
  std::string temporary;
  const int fd = createTemporaryBeside(name, temporary);
  if (fd < 0) throw openFailure(-fd, path);
  int error = 0;
  try {
    error = os::writeAll(fd, bytes.data(), bytes.size());
    const int closed = os::closeFile(fd);
    if (error == 0) error = closed;
    if (error == 0) error = os::replaceFile(temporary, name);
  } catch (...) {
    os::removeFile(temporary);
    throw;
  }
  if (error < 0) {
    os::removeFile(temporary);
    throw FatalError{FailureKind::WriteFailure, path, os::errorText(-error)};
  }
}

}  // namespace

void replaceOutputFile(const std::string& name, const std::string& bytes) {
  const os::FileKind kind = os::identityOf(name).kind;
  if (name == "-" || (kind != os::FileKind::Regular && kind != os::FileKind::Absent)) {
    OutputFile file = openOutputFile(name);
    writeOutputFile(file, bytes);
    closeOutputFile(file);
    return;
  }
  const std::string path = fullPathOf(name);
  deferInterrupts();
  try {
    writeThroughTemporary(name, path, bytes);
  } catch (...) {
    allowInterrupts();
    throw;
  }
  allowInterrupts();
}
