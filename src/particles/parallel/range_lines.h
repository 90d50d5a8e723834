// The lines of one range of a file, for a thread of its own: a range holds
// the lines that start at or after its first byte and before its end, so
// that ranges cut anywhere, even inside a line or between its CR and LF,
// share out the lines of the file with none lost and none twice. Lines are
// cut as the LineSource cuts them (line_cut.h: an LF ends a line and one CR
// before it is dropped; text after the last LF is a last line), and handed
// out in place, followed by an LF, from a buffer of the range's own filled
// by positioned reads. A line of 0x1A is handed out like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "input/line_cut.h"

// Aligned to a cache line: each thread keeps its own, side by side.
struct alignas(64) RangeLines {
  int fd = -1;
  // A block and the byte after it, never cleared: a small file touches only
  // the memory it is read into.
  std::unique_ptr<char[]> buffer;
  int64_t bufferOffset = 0;  // offset in the file of buffer[0]
  std::size_t begin = 0;     // [begin, end) read and not yet handed out
  std::size_t end = 0;
  std::size_t searched = 0;  // from begin, the bytes known to hold no LF
  int64_t rangeEnd = 0;
  bool skipping = false;  // the range's first line is still to be found
  bool inputEnded = false;
  // Set when a read failed or a line is longer than a block; the lines from
  // there on are left to whoever reads the file after.
  bool failed = false;

  // The current line, valid until the next call; line[length] is an LF.
  const char* line = nullptr;
  std::size_t length = 0;
  int64_t lineOffset = 0;  // offset in the file of the line's first byte
};

// Block size of a range's reads, and the longest line a range can hand out.
inline constexpr std::size_t rangeBlockSize = std::size_t{1} << 19;

// Sets up the lines of [from, to) of the file whose lines begin at `first`
// (the first byte after the header lines; from >= first). Keeps the buffer
// of an earlier range.
void startRange(RangeLines& range, int fd, int64_t first, int64_t from, int64_t to);

// Takes the range's next line. False after the range's last line, at the
// end of the file, and when `failed` is set.
bool nextRangeLine(RangeLines& range);

// The range's bytes read and not yet handed out, for a scanner that finds
// the next line's end itself (input/line_cut.h); none where nextRangeLine
// is to take the next line: the range's first, a line after its end, or
// one of which no byte is read yet.
UnreadBytes unreadRangeBytes(RangeLines& range);

// Takes the line that begins at the first unread byte and ends at
// `lineFeed`, the first LF after it among the unread bytes, as
// nextRangeLine would have taken it.
void takeRangeLine(RangeLines& range, const char* lineFeed);

// The offset in the file of the line after the current one.
inline int64_t nextLineOffset(const RangeLines& range) {
  return range.bufferOffset + static_cast<int64_t>(range.begin);
}

// The first byte of each of `count` ranges of about equal size that cut the
// bytes [first, end).
std::vector<int64_t> cutRanges(int64_t first, int64_t end, std::size_t count);

// The first byte of each range of [first, end) for `threads` threads that
// take the next range as they come free: each range a 2 * threads-th of
// the bytes left, but not above a 16 * threads-th of them all nor below
// `smallest` bytes (the last one below twice that), so that the ranges grow
// finer toward the end and the threads finish within a small range of
// each other, however unevenly the machine runs them, and the doses held
// for the ranges read ahead stay a small share of the file's.
std::vector<int64_t> cutRangesFinerToTheEnd(int64_t first, int64_t end, int threads,
                                            int64_t smallest);
