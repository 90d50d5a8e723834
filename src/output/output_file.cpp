#include "output/output_file.h"

#include <cerrno>
#include <utility>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/interrupts.h"
#include "base/os.h"

OutputFile::OutputFile(OutputFile&& other) noexcept { *this = std::move(other); }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this == &other) return *this;
  abandonOutputFile(*this);
  fd = std::exchange(other.fd, -1);
  path = std::move(other.path);
  standardOutput = std::exchange(other.standardOutput, false);
  target = std::move(other.target);
  temporary = std::exchange(other.temporary, std::string());
  removalTicket = std::exchange(other.removalTicket, -1);
  return *this;
}

OutputFile::~OutputFile() { abandonOutputFile(*this); }

namespace {

[[noreturn]] void writeFailed(const OutputFile& file, int error) {
  throw FatalError{FailureKind::WriteFailure, file.path, os::errorText(error)};
}

}  // namespace

OutputFile openOutputBeside(const std::string& name, const std::string& path) {
  OutputFile file;
  file.path = path;
  // A chain of links that reaches no file is refused: a rename over its
  // first link would put a plain file in its place.
  if (const int loop = os::linkTarget(name, file.target); loop < 0) throw openFailure(-loop, path);
  const os::FileMode mode = os::modeOf(file.target);
  // The first of name.part, name.part2, ... that is not there, so that no
  // file of the user's is touched; listed for an interrupt before anything
  // is written to it.
  constexpr int attempts = 100;
  int fd = -EEXIST;
  deferInterrupts();
  for (int n = 1; n <= attempts && fd == -EEXIST; ++n) {
    file.temporary = file.target + ".part" + (n == 1 ? "" : std::to_string(n));
    fd = os::createForWriting(file.temporary, mode);
  }
  if (fd >= 0) file.removalTicket = removeOnInterrupt(file.temporary);
  allowInterrupts();
  if (fd < 0) {
    file.temporary.clear();
    throw openFailure(-fd, path);
  }
  file.fd = fd;
  return file;
}

OutputFile openOutputFile(const std::string& name) {
  OutputFile file;
  if (name == "-") {
    file.fd = 1;
    file.path = standardOutputName;
    file.standardOutput = true;
    return file;
  }
  const std::string path = fullPathOf(name);
  const os::FileKind kind = os::identityOf(name).kind;
  if (kind == os::FileKind::Absent) return openOutputBeside(name, path);
  // A file that is there is opened as it would be written: a read-only one
  // (or a folder) is refused now, before any run, as it always was, and
  // never replaced by a rename that its folder would allow.
  const int fd = os::openForWriting(name);
  if (fd < 0) throw openFailure(-fd, path);
  if (kind != os::FileKind::Regular) {
    file.fd = fd;
    file.path = path;
    return file;
  }
  (void)os::closeFile(fd);
  return openOutputBeside(name, path);
}

void writeOutputFile(OutputFile& file, const std::string& bytes) {
  if (int error = os::writeAll(file.fd, bytes.data(), bytes.size()); error < 0)
    writeFailed(file, -error);
}

void finishOutputFile(OutputFile& file) {
  if (file.fd < 0 || file.standardOutput) return;
  if (file.temporary.empty()) {
    const int error = os::closeFile(file.fd);
    file.fd = -1;
    if (error < 0) writeFailed(file, -error);
    return;
  }
  int error = os::flushFile(file.fd);
  const int closed = os::closeFile(file.fd);
  file.fd = -1;
  if (error == 0) error = closed;
  if (error < 0) {
    abandonOutputFile(file);
    writeFailed(file, -error);
  }
  // The rename and the forgetting of the new file's name are one step for
  // an interrupt: it takes away either the new file before the rename, or
  // nothing after it.
  deferInterrupts();
  error = os::replaceFile(file.temporary, file.target);
  if (error == 0) {
    forgetOnInterrupt(file.removalTicket);
    file.removalTicket = -1;
    file.temporary.clear();
  }
  allowInterrupts();
  if (error < 0) {
    abandonOutputFile(file);
    writeFailed(file, -error);
  }
  if (int flushed = os::flushFolder(partsOf(file.target).folder); flushed < 0)
    writeFailed(file, -flushed);
}

void abandonOutputFile(OutputFile& file) {
  if (file.fd >= 0 && !file.standardOutput) (void)os::closeFile(file.fd);
  file.fd = -1;
  if (file.temporary.empty()) return;
  deferInterrupts();
  os::removeFile(file.temporary);
  forgetOnInterrupt(file.removalTicket);
  allowInterrupts();
  file.removalTicket = -1;
  file.temporary.clear();
}

void replaceOutputFile(const std::string& name, const std::string& bytes) {
  OutputFile file = openOutputFile(name);
  writeOutputFile(file, bytes);
  finishOutputFile(file);
}
