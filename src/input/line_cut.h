// Where a line ends and what it holds, for both readers of lines: the line
// source and the ranges of a file read on several threads. An LF ends a
// line and is no part of it; one CR directly before the LF is dropped; text
// after the last LF is a last line. A line is handed out in place, with an
// LF written after it (over its CR, over its own LF, or into the byte kept
// free after the data), so that scanners stop there without a bounds test.
// Both keep the unread bytes of their buffer at its front before reading
// more after them.
//
// A scanner that knows the lines it reads may find a line's end itself, in
// the pass that reads the line: it is given the unread bytes (UnreadBytes)
// and hands back the LF it found, the first after the line's first byte,
// and the line is then cut there as if it had been searched for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The index of the first LF in data[from, end), or end where there is none.
inline std::size_t findLineEnd(const char* data, std::size_t from, std::size_t end) {
  const void* lf = std::memchr(data + from, '\n', end - from);
  return lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : end;
}

// The bytes read and not yet handed out, from the next line's first byte
// to dataEnd, where an LF is written (into the byte kept free after the
// data) so that a scanner stops there; every byte before `readable` may be
// loaded. An LF found at dataEnd is no line's end: the line goes on in the
// bytes not yet read.
struct UnreadBytes {
  const char* begin = nullptr;
  const char* dataEnd = nullptr;
  const char* readable = nullptr;
};

// The unread bytes data[begin, end) of a buffer of `size` bytes, or none
// (begin null) where there are none.
inline UnreadBytes unreadBytesOf(char* data, std::size_t begin, std::size_t end, std::size_t size) {
  if (begin >= end) return {};
  data[end] = '\n';
  return {data + begin, data + end, data + size};
}

struct CutLine {
  char* line;
  std::size_t length;
  std::size_t next;  // the index where the line after it begins
};

// The line that begins at data[begin] and ends at data[lineEnd], its LF, or
// at the end of the data (`end`) for a last line without one.
inline CutLine cutLine(char* data, std::size_t begin, std::size_t lineEnd, std::size_t end) {
  char* line = data + begin;
  std::size_t length = lineEnd - begin;
  if (length > 0 && line[length - 1] == '\r') --length;
  line[length] = '\n';
  return {line, length, lineEnd < end ? lineEnd + 1 : lineEnd};
}

// Moves the unread bytes data[begin, end) to the front of the buffer, so
// that the room after them is free for the next read; `bufferOffset`, the
// offset in the file of data[0], follows them.
inline void moveUnreadToFront(char* data, std::size_t& begin, std::size_t& end,
                              int64_t& bufferOffset) {
  if (begin == 0) return;
  const std::size_t pending = end - begin;
  std::memmove(data, data + begin, pending);
  bufferOffset += static_cast<int64_t>(begin);
  begin = 0;
  end = pending;
}
