// One open text input cut into lines. A line ends at LF, which is not part of
// it, and loses one CR directly before the LF; text after the last LF is a
// last line of its own; a line holding only 0x1A ends the input. A line may
// hold up to longestLine bytes, so that memory stays bounded whatever a file
// holds (a file without line ends, /dev/zero). Files are read in blocks of at
// least 1 MiB and each line is
// handed out in place, as a pointer into the block; standard input that is not
// a terminal is read one byte at a time and never past the LF of the line it
// returns, so that what follows stays for whoever reads standard input next.
// A file source may be restarted at any line of the file, found by its
// offset; it then reads from there with positioned reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input/line_cut.h"

// The longest line a source hands out, its line end aside: thousands of
// times a particle record or a settings line, and small enough that the
// buffer holding it (at most 8 MiB) stays within the memory docs/threads.md
// promises.
inline constexpr std::size_t longestLine = std::size_t{4} << 20;

// What a source tells while it waits for a pipe or a FIFO to give input,
// every inputWaitMilliseconds, so that whoever reads can end the wait
// (Python's Ctrl+C, which a read that waits in the system would never let
// through). What it raises ends the read.
class InputWait {
 public:
  virtual void stillWaiting() = 0;

 protected:
  ~InputWait() = default;
};

inline constexpr int inputWaitMilliseconds = 100;

struct LineSource {
  int fd = -1;
  std::string path;          // full path in diagnostics, or "the console"
  bool byteAtATime = false;  // a pipe or redirected standard input
  // What each read of a file asks for at least. A look at a file's first
  // lines asks for less: the buffer is twice this, zeroed when it is made.
  std::size_t blockBytes = std::size_t{1} << 20;

  // The current line: valid until the next call of nextLine. line[lineLength]
  // is always an LF, so scanners stop there without a bounds test; after
  // openLineSource line is never null (at the end of the input it is "").
  const char* line = nullptr;
  std::size_t lineLength = 0;
  std::size_t position = 0;     // read position in the current line
  bool continueInLine = false;  // the next statement goes on at position
  int64_t lineNumber = 0;       // of the current line, from 1, for diagnostics

  // Block buffer: bytes [dataBegin, dataEnd) are read but not yet handed out.
  std::vector<char> buffer;
  std::size_t dataBegin = 0;
  std::size_t dataEnd = 0;
  bool inputEnded = false;   // the operating system reported the end, or 0x1A was met
  int64_t bytesRead = 0;     // all the bytes read from fd, for a progress display
  int64_t bufferOffset = 0;  // offset in the input of buffer[0]
  int64_t readOffset = -1;   // from restartLineSourceAt: where the next positioned read starts
  // The line of the 0x1A end mark, 0 while none was met, and the offset of
  // the first byte after it (as unreadOffset counts), for a warning that
  // says what the mark left unread.
  int64_t endMarkLine = 0;
  int64_t afterEndMark = 0;
  // Told while the input has none to give; none: a read waits in the
  // system. fd is then one opened without waiting (os::openForReading).
  InputWait* waiting = nullptr;
};

// Sets up a source over an open descriptor; path names it in diagnostics.
void openLineSource(LineSource& source, int fd, std::string path, bool byteAtATime);

// Restarts a file source at the line that begins at `offset`, to be handed
// out by the next nextLine as line lineNumber + 1; bytesRead counts the
// bytes before the offset as read.
void restartLineSourceAt(LineSource& source, int64_t offset, int64_t lineNumber);

// The offset in the input of the first byte not yet handed out, counted from
// where the source began reading.
inline int64_t unreadOffset(const LineSource& source) {
  return source.bufferOffset + static_cast<int64_t>(source.dataBegin);
}

// Takes the next line as the current one, with position 0, and clears
// continueInLine. Returns false at the end of the input, and from then on. A
// failed read raises FatalError ReadFailure with the operating system's
// reason; a line longer than longestLine, ValueSyntaxError with its number;
// a buffer that cannot grow for a line, OutOfMemory naming the source.
bool nextLine(LineSource& source);

// The bytes read and not yet handed out, for a scanner that finds the next
// line's end itself (line_cut.h); none where no byte of the next line is
// read yet, or the source reads a byte at a time. Then nextLine.
UnreadBytes unreadBytes(LineSource& source);

// Takes the line that begins at the first unread byte and ends at
// `lineFeed`, the first LF after it among the unread bytes, as the current
// one, as nextLine would have taken it.
void takeLine(LineSource& source, const char* lineFeed);

// Passes over the next line as nextLine takes it, without keeping it: a
// long line costs no more memory than a block. The current line is then
// empty. Returns and raises as nextLine.
bool skipLine(LineSource& source);

// The bytes after the 0x1A end mark that were not read: none when no mark
// was met or nothing follows it. A regular file's are counted from its
// size. Of a pipe or a FIFO only the bytes already read past the mark are
// counted, as at least so many: its writer may never close it, and the
// mark says that nothing after it is read, so the stream is not waited on.
struct BytesAfterEndMark {
  int64_t count = 0;
  bool exact = true;
};
BytesAfterEndMark bytesAfterEndMark(const LineSource& source);

// The next line as nextLine would hand it out, copied into `line`, while
// the source stays where it is: the next nextLine hands out the same line.
// False, with `line` empty, where there is none (the source has then met
// its end). Raises as nextLine.
bool peekNextLine(LineSource& source, std::string& line);

// Prepares a settings file's source before its first line is read: skips a
// UTF-8 byte order mark at its start (no name begins with one, and an
// editor may write it unseen). Raises FatalError ValueSyntaxError for a
// file that starts with a UTF-16 or UTF-32 byte order mark, or whose first
// four bytes have the NULs of such text without its mark (or are NULs, no
// text at all), saying so; and what reading raises. A NUL elsewhere is read
// as a byte of the text.
void startTextFile(LineSource& source);
