// The block buffer holds [dataBegin, dataEnd) read but not yet handed out.
// A line that lies wholly inside it is handed out in place; only a line that
// runs past the end of the data is moved to the front of the buffer (once per
// line, not once per read), and the buffer doubles when even that leaves less
// than a block free, so a line of any length costs time linear in its length.
// The search for the LF resumes where the previous read left it.
#include "input/line_source.h"

#include <utility>

#include "base/fatal_error.h"
#include "base/os.h"
#include "input/line_cut.h"

namespace {

// Files are read in blocks of at least this many bytes; the buffer starts at
// twice that, so that the partial line moved to the front never shrinks a
// read below a block.
constexpr std::size_t blockSize = std::size_t{1} << 20;
constexpr std::size_t byteSourceStart = 256;

// The line handed out when there is none, so that line[0] is always the LF
// that readers use as their end mark.
const char noLine[] = "\n";

bool endOfInput(LineSource& source) {
  source.line = noLine;
  source.lineLength = 0;
  source.position = 0;
  source.continueInLine = false;
  return false;
}

// Reads more bytes after dataEnd. Returns false at the end of the input.
bool readMore(LineSource& source) {
  const std::size_t wanted = source.byteAtATime ? 1 : blockSize;
  // One byte beyond the data is always kept free for the LF that closes a
  // last line without one.
  if (source.buffer.size() - source.dataEnd < wanted + 1) {
    moveUnreadToFront(source.buffer.data(), source.dataBegin, source.dataEnd,
                      source.bufferOffset);
    if (source.buffer.size() - source.dataEnd < wanted + 1) {
      std::size_t size = source.buffer.empty()
                             ? (source.byteAtATime ? byteSourceStart : 2 * blockSize)
                             : 2 * source.buffer.size();
      while (size - source.dataEnd < wanted + 1) size *= 2;
      source.buffer.resize(size);
    }
  }
  const std::size_t room = source.byteAtATime ? 1 : source.buffer.size() - source.dataEnd - 1;
  char* const into = source.buffer.data() + source.dataEnd;
  const long got = source.readOffset < 0 ? os::readSome(source.fd, into, room)
                                         : os::readAt(source.fd, into, room, source.readOffset);
  if (got < 0)
    throw FatalError{FailureKind::ReadFailure, source.path, os::errorText(static_cast<int>(-got))};
  if (got == 0) {
    source.inputEnded = true;
    return false;
  }
  source.dataEnd += static_cast<std::size_t>(got);
  source.bytesRead += got;
  if (source.readOffset >= 0) source.readOffset += got;
  return true;
}

}  // namespace

void openLineSource(LineSource& source, int fd, std::string path, bool byteAtATime) {
  source.fd = fd;
  source.path = std::move(path);
  source.byteAtATime = byteAtATime;
  source.line = noLine;
  source.lineLength = 0;
  source.position = 0;
  source.continueInLine = false;
  source.lineNumber = 0;
  source.buffer.clear();
  source.dataBegin = 0;
  source.dataEnd = 0;
  source.inputEnded = false;
  source.bytesRead = 0;
  source.bufferOffset = 0;
  source.readOffset = -1;
}

void restartLineSourceAt(LineSource& source, int64_t offset, int64_t lineNumber) {
  source.line = noLine;
  source.lineLength = 0;
  source.position = 0;
  source.continueInLine = false;
  source.lineNumber = lineNumber;
  source.dataBegin = 0;
  source.dataEnd = 0;
  source.inputEnded = false;
  source.bufferOffset = offset;
  source.readOffset = offset;
  // The bytes before the restart count as read: the count stays the place
  // in the file that a progress display shows.
  source.bytesRead = offset;
}

bool nextLine(LineSource& source) {
  source.continueInLine = false;
  if (source.dataBegin == source.dataEnd) {
    if (source.inputEnded) return endOfInput(source);
    source.bufferOffset += static_cast<int64_t>(source.dataEnd);
    source.dataBegin = source.dataEnd = 0;
  }
  // Offset from dataBegin up to which the data holds no LF; it survives the
  // move of the partial line to the front.
  std::size_t searched = 0;
  std::size_t lineEnd;  // index of the LF, or of the end of the data
  for (;;) {
    const std::size_t available = source.dataEnd - source.dataBegin;
    if (searched < available) {
      lineEnd = findLineEnd(source.buffer.data(), source.dataBegin + searched, source.dataEnd);
      if (lineEnd < source.dataEnd) break;
    }
    searched = available;
    if (source.inputEnded || !readMore(source)) {
      if (source.dataBegin == source.dataEnd) return endOfInput(source);
      lineEnd = source.dataEnd;  // a last line without LF, read as if one followed
      break;
    }
  }

  const CutLine cut = cutLine(source.buffer.data(), source.dataBegin, lineEnd, source.dataEnd);
  source.dataBegin = cut.next;
  if (cut.length == 1 && cut.line[0] == '\x1a') {
    // Whatever follows the end mark stays unread.
    source.inputEnded = true;
    source.dataBegin = source.dataEnd;
    return endOfInput(source);
  }
  source.line = cut.line;
  source.lineLength = cut.length;
  source.position = 0;
  ++source.lineNumber;
  return true;
}
