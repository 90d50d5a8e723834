// The block buffer holds [dataBegin, dataEnd) read but not yet handed out.
// A line that lies wholly inside it is handed out in place; only a line that
// runs past the end of the data is moved to the front of the buffer (once per
// line, not once per read), and the buffer doubles when even that leaves less
// than a block free, so a line of any length costs time linear in its length.
// The search for the LF resumes where the previous read left it. A line
// that passes longestLine is refused before the buffer grows for more of it,
// so the buffer never holds more than that line and a block.
#include "input/line_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <utility>

#include "base/fatal_error.h"
#include "base/os.h"
#include "input/line_cut.h"
#include "input/reader_diagnostics.h"

namespace {

// Files are read in blocks of at least source.blockBytes; the buffer starts
// at twice that, so that the partial line moved to the front never shrinks
// a read below a block.
constexpr std::size_t byteSourceStart = 256;

// The line handed out when there is none, so that line[0] is always the LF
// that readers use as their end mark.
const char noLine[] = "\n";

[[noreturn, gnu::noinline, gnu::cold]] void failLineTooLong(const LineSource& source) {
  throw lineTooLong(source, source.lineNumber + 1);
}

bool endOfInput(LineSource& source) {
  source.line = noLine;
  source.lineLength = 0;
  source.position = 0;
  source.continueInLine = false;
  return false;
}

// Reads more bytes after dataEnd. Returns false at the end of the input.
bool readMore(LineSource& source) {
  const std::size_t wanted = source.byteAtATime ? 1 : std::max<std::size_t>(source.blockBytes, 1);
  // One byte beyond the data is always kept free for the LF that closes a
  // last line without one.
  if (source.buffer.size() - source.dataEnd < wanted + 1) {
    moveUnreadToFront(source.buffer.data(), source.dataBegin, source.dataEnd, source.bufferOffset);
    if (source.buffer.size() - source.dataEnd < wanted + 1) {
      std::size_t size = source.buffer.empty() ? (source.byteAtATime ? byteSourceStart : 2 * wanted)
                                               : 2 * source.buffer.size();
      while (size - source.dataEnd < wanted + 1) size *= 2;
      try {
        source.buffer.resize(size);
      } catch (const std::bad_alloc&) {
        throw FatalError{FailureKind::OutOfMemory, source.path,
                         "a line buffer of " + std::to_string(size) + " bytes"};
      }
    }
  }
  const std::size_t room = source.byteAtATime ? 1 : source.buffer.size() - source.dataEnd - 1;
  char* const into = source.buffer.data() + source.dataEnd;
  long got = 0;
  for (;;) {
    if (source.waiting != nullptr && source.readOffset < 0)
      while (os::waitForInput(source.fd, inputWaitMilliseconds) == 0)
        source.waiting->stillWaiting();
    got = source.readOffset < 0 ? os::readSome(source.fd, into, room)
                                : os::readAt(source.fd, into, room, source.readOffset);
    // A descriptor opened without waiting has nothing yet: wait again.
    if (got != -EAGAIN || source.waiting == nullptr) break;
  }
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

// The end mark's line is the current one's successor; the bytes from
// `next` on are never handed out.
void noteEndMark(LineSource& source, std::size_t next) {
  source.endMarkLine = source.lineNumber + 1;
  source.afterEndMark = source.bufferOffset + static_cast<int64_t>(next);
  source.inputEnded = true;
  source.dataBegin = source.dataEnd;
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
  source.endMarkLine = 0;
  source.afterEndMark = 0;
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
    // One byte more than the bound may still be the CR before the LF.
    if (searched > longestLine + 1) failLineTooLong(source);
    if (source.inputEnded || !readMore(source)) {
      if (source.dataBegin == source.dataEnd) return endOfInput(source);
      lineEnd = source.dataEnd;  // a last line without LF, read as if one followed
      break;
    }
  }

  const CutLine cut = cutLine(source.buffer.data(), source.dataBegin, lineEnd, source.dataEnd);
  if (cut.length > longestLine) failLineTooLong(source);
  source.dataBegin = cut.next;
  if (cut.length == 1 && cut.line[0] == '\x1a') {
    // Whatever follows the end mark stays unread.
    noteEndMark(source, cut.next);
    return endOfInput(source);
  }
  source.line = cut.line;
  source.lineLength = cut.length;
  source.position = 0;
  ++source.lineNumber;
  return true;
}

UnreadBytes unreadBytes(LineSource& source) {
  if (source.byteAtATime) return {};
  return unreadBytesOf(source.buffer.data(), source.dataBegin, source.dataEnd,
                       source.buffer.size());
}

void takeLine(LineSource& source, const char* lineFeed) {
  const auto lineEnd = static_cast<std::size_t>(lineFeed - source.buffer.data());
  const CutLine cut = cutLine(source.buffer.data(), source.dataBegin, lineEnd, source.dataEnd);
  if (cut.length > longestLine) failLineTooLong(source);
  source.continueInLine = false;
  source.dataBegin = cut.next;
  source.line = cut.line;
  source.lineLength = cut.length;
  source.position = 0;
  ++source.lineNumber;
}

bool skipLine(LineSource& source) {
  source.continueInLine = false;
  // The bytes of the line let go of, and whether the last of them was a CR,
  // which an LF at the start of the next data makes part of the line end.
  std::size_t passed = 0;
  bool passedCr = false;
  std::size_t lineEnd;  // index of the LF, or of the end of the data
  for (;;) {
    lineEnd = source.dataBegin < source.dataEnd
                  ? findLineEnd(source.buffer.data(), source.dataBegin, source.dataEnd)
                  : source.dataEnd;
    if (lineEnd < source.dataEnd) break;
    const std::size_t here = source.dataEnd - source.dataBegin;
    if (passed + here > longestLine + 1) failLineTooLong(source);
    // Two bytes or fewer stay, so that a line of 0x1A alone is still told
    // from a line that goes on.
    if (passed + here > 2) {
      passed += here;
      passedCr = source.buffer[source.dataEnd - 1] == '\r';
      source.bufferOffset += static_cast<int64_t>(source.dataEnd);
      source.dataBegin = source.dataEnd = 0;
    }
    if (source.inputEnded || !readMore(source)) {
      if (passed == 0 && source.dataBegin == source.dataEnd) return endOfInput(source);
      lineEnd = source.dataEnd;  // a last line without LF, as if one followed
      break;
    }
  }
  const std::size_t here = lineEnd - source.dataBegin;
  std::size_t length = passed + here;
  if (length > 0 && (here > 0 ? source.buffer[lineEnd - 1] == '\r' : passedCr)) --length;
  if (length > longestLine) failLineTooLong(source);
  if (passed == 0 && length == 1 && source.buffer[source.dataBegin] == '\x1a') {
    noteEndMark(source, lineEnd < source.dataEnd ? lineEnd + 1 : lineEnd);
    return endOfInput(source);
  }
  source.dataBegin = lineEnd < source.dataEnd ? lineEnd + 1 : lineEnd;
  ++source.lineNumber;
  source.line = noLine;
  source.lineLength = 0;
  source.position = 0;
  return true;
}

BytesAfterEndMark bytesAfterEndMark(const LineSource& source) {
  if (source.endMarkLine == 0) return {};
  const long long size = os::fileSize(source.fd);
  if (size >= 0) return {std::max<int64_t>(0, size - source.afterEndMark), true};
  return {static_cast<int64_t>(source.dataEnd) + source.bufferOffset - source.afterEndMark, false};
}

bool peekNextLine(LineSource& source, std::string& line) {
  const int64_t lineNumber = source.lineNumber;
  line.clear();
  if (!nextLine(source)) return false;
  line.assign(source.line, source.lineLength);
  // Back to the line's first byte, its CR given back where the LF was
  // written over it (a CR LF line end); over a lone CR at the input's end
  // the LF is left, which cuts the line the same.
  const auto begin = static_cast<std::size_t>(source.line - source.buffer.data());
  if (begin + source.lineLength + 1 < source.dataBegin)
    source.buffer[begin + source.lineLength] = '\r';
  source.dataBegin = begin;
  source.lineNumber = lineNumber;
  (void)endOfInput(source);
  return true;
}

namespace {

// Text in UTF-16 or UTF-32 without its byte order mark, or bytes that are no
// text at all, by the NULs of the first four bytes: ASCII written in UTF-16
// has a NUL in every second byte, in UTF-32 in three bytes of four. Only
// this pattern tells an encoding; one NUL elsewhere is a byte of the text
// (of a name, say, which then names no file).
bool startsAsWideOrNoText(const char* first, std::size_t available) {
  constexpr std::size_t patternLength = 4;
  // A pattern's bit k stands for byte k being NUL.
  static constexpr unsigned patterns[] = {
      0b1010,  // UTF-16, little-endian
      0b0101,  // UTF-16, big-endian
      0b1110,  // UTF-32, little-endian
      0b0111,  // UTF-32, big-endian
      0b1111,  // no text
  };
  const std::size_t length = std::min(available, patternLength);
  unsigned nuls = 0;
  for (std::size_t k = 0; k < length; ++k)
    if (first[k] == '\0') nuls |= 1U << k;
  if (nuls == 0) return false;
  // A file shorter than the pattern matches it where its bytes do.
  const unsigned shown = (1U << length) - 1;
  return std::any_of(std::begin(patterns), std::end(patterns),
                     [&](unsigned pattern) { return (pattern & shown) == nuls; });
}

}  // namespace

void startTextFile(LineSource& source) {
  // The first line, as far as a line may reach, and at least the bytes that
  // tell the encoding are read in; nextLine then hands them out from the
  // buffer.
  constexpr std::size_t encodingBytes = 4;
  for (;;) {
    if (source.dataEnd - source.dataBegin >= encodingBytes &&
        findLineEnd(source.buffer.data(), source.dataBegin, source.dataEnd) < source.dataEnd)
      break;
    if (source.dataEnd - source.dataBegin > longestLine + 1 || source.inputEnded ||
        !readMore(source))
      break;
  }
  const char* const first = source.buffer.data() + source.dataBegin;
  const std::size_t available = source.dataEnd - source.dataBegin;
  const auto startsWith = [&](const auto& mark) {
    return available >= sizeof mark && std::memcmp(first, mark, sizeof mark) == 0;
  };
  static constexpr char utf32Big[] = {'\0', '\0', '\xfe', '\xff'};
  static constexpr char utf32Little[] = {'\xff', '\xfe', '\0', '\0'};
  static constexpr char utf16Big[] = {'\xfe', '\xff'};
  static constexpr char utf16Little[] = {'\xff', '\xfe'};
  static constexpr char utf8[] = {'\xef', '\xbb', '\xbf'};
  // UTF-32's little-endian mark begins with UTF-16's.
  if (startsWith(utf32Big) || startsWith(utf32Little)) throw byteOrderMarkOf(source, "UTF-32");
  if (startsWith(utf16Big) || startsWith(utf16Little)) throw byteOrderMarkOf(source, "UTF-16");
  if (startsWith(utf8)) {
    source.dataBegin += sizeof utf8;
    return;
  }
  if (startsAsWideOrNoText(first, available)) {
    // The first NUL lies among the first four bytes, and so at most three
    // lines down (UTF-16 text that starts with an empty line).
    const auto nul = static_cast<std::size_t>(
        static_cast<const char*>(std::memchr(first, '\0', available)) - first);
    const char* const lastLf =
        std::find(std::make_reverse_iterator(first + nul), std::make_reverse_iterator(first), '\n')
            .base();
    throw nulInFirstBytes(source, 1 + static_cast<int64_t>(std::count(first, first + nul, '\n')),
                          static_cast<std::size_t>(first + nul - lastLf) + 1);
  }
}
