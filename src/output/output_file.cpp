#include "output/output_file.h"

#include "base/fatal_error.h"
#include "base/file_name.h"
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
  if (int error = os::writeAll(file.fd, bytes.data(), bytes.size()); error < 0)
    throw FatalError{FailureKind::WriteFailure, file.path, os::errorText(-error)};
}

void closeOutputFile(OutputFile& file) {
  if (file.fd < 0 || file.standardOutput) return;
  const int error = os::closeFile(file.fd);
  file.fd = -1;
  if (error < 0) throw FatalError{FailureKind::WriteFailure, file.path, os::errorText(-error)};
}
