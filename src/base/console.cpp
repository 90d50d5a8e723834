#include "base/console.h"

#include <string>

#include "base/fatal_error.h"
#include "base/os.h"

namespace {

void writeLine(Console& console, std::string_view lead, std::string_view text,
               std::string_view end) {
  std::string line;
  line.reserve(lead.size() + text.size() + end.size());
  line.append(lead).append(text).append(end);
  writeToStandardOutput(line, console.outputFd);
}

// Reads one byte of the wait's input; false at the end of the input or on a
// failed read, both of which end the wait.
bool readByte(Console& console, char& byte) { return os::readSome(console.inputFd, &byte, 1) == 1; }

}  // namespace

void writeToStandardOutput(std::string_view bytes, int fd) {
  if (int error = os::writeAll(fd, bytes.data(), bytes.size()); error < 0)
    throw FatalError{FailureKind::WriteFailure, standardOutputName, os::errorText(-error)};
}

void writeMessageLine(Console& console, std::string_view text) {
  writeLine(console, " ", text, "\r\n");
}

void writeEmptyLine(Console& console) { writeLine(console, " ", "", "\r\n"); }

void writeFormattedLine(Console& console, std::string_view characters) {
  writeLine(console, "", characters, "\r\n");
}

void waitForEnter(Console& console, std::string_view message) {
  // One byte at a time, so that however long a line is, only an empty line
  // or the end of the input can end the wait.
  for (;;) {
    writeLine(console, "", message, "\n");
    char byte = 0;
    if (!readByte(console, byte) || byte == '\r' || byte == '\n') return;
    // A last line without its LF is still a line: it shows the message
    // again, and the end of the input ends the wait on the next read.
    while (byte != '\n')
      if (!readByte(console, byte)) break;
  }
}
