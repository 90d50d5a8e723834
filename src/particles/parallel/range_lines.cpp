// A line belongs to the range in which its first byte lies. A range that
// does not begin the records starts its search one byte early: the first
// LF at or after from - 1 ends the line that belongs to the range before,
// and the range's own first line follows it. The end of the range is tested
// against a line's first byte only, so its last line is read to its LF
// wherever that lies.
#include "particles/parallel/range_lines.h"

#include <algorithm>

#include "base/os.h"
#include "input/line_cut.h"

namespace {

// No range is larger than a largestShare-th of a 2 * threads-th of the
// file: the doses of the ranges read ahead of the prefix are held until it
// reaches them, about two ranges a thread, so this keeps them to about an
// eighth of the file's. Guided ranges alone would begin at a 2 * threads-th
// each, and hold about as many doses again as the table while the first
// ranges are read.
constexpr int64_t largestShare = 8;

// Reads more after `end`, first moving the unread bytes to the front. False
// at the end of the file, on a failed read, and when the unread bytes fill
// the buffer (a line longer than a block).
bool readMore(RangeLines& range) {
  moveUnreadToFront(range.buffer.get(), range.begin, range.end, range.bufferOffset);
  const std::size_t room = rangeBlockSize - range.end;
  if (room == 0) {
    range.failed = true;
    return false;
  }
  const long got = os::readAt(range.fd, range.buffer.get() + range.end, room,
                              range.bufferOffset + static_cast<int64_t>(range.end));
  if (got < 0) range.failed = true;
  if (got <= 0) {
    range.inputEnded = true;
    return false;
  }
  range.end += static_cast<std::size_t>(got);
  return true;
}

// Passes over the bytes up to and including the first LF.
bool skipPartialLine(RangeLines& range) {
  for (;;) {
    const std::size_t lf = findLineEnd(range.buffer.get(), range.begin, range.end);
    if (lf < range.end) {
      range.begin = lf + 1;
      range.skipping = false;
      return true;
    }
    // A line that starts after these bytes starts after the range's end.
    range.bufferOffset += static_cast<int64_t>(range.end);
    range.begin = range.end = 0;
    if (range.bufferOffset >= range.rangeEnd || !readMore(range)) return false;
  }
}

}  // namespace

void startRange(RangeLines& range, int fd, int64_t first, int64_t from, int64_t to) {
  if (!range.buffer) range.buffer.reset(new char[rangeBlockSize + 1]);
  range.fd = fd;
  // An empty range hands out nothing, not even the line that starts at `to`.
  range.skipping = from > first && from < to;
  range.bufferOffset = range.skipping ? from - 1 : from < to ? from : to;
  range.begin = range.end = range.searched = 0;
  range.rangeEnd = to;
  range.inputEnded = false;
  range.failed = false;
  range.line = nullptr;
  range.length = 0;
}

bool nextRangeLine(RangeLines& range) {
  if (range.failed) return false;
  if (range.skipping && !skipPartialLine(range)) return false;
  const int64_t offset = range.bufferOffset + static_cast<int64_t>(range.begin);
  if (offset >= range.rangeEnd) return false;
  std::size_t lineEnd;  // index of the LF, or of the end of the data
  for (;;) {
    const std::size_t available = range.end - range.begin;
    if (range.searched < available) {
      lineEnd = findLineEnd(range.buffer.get(), range.begin + range.searched, range.end);
      if (lineEnd < range.end) break;
      range.searched = available;
    }
    if (range.inputEnded || !readMore(range)) {
      if (range.failed || range.begin == range.end) return false;
      lineEnd = range.end;  // a last line without LF
      break;
    }
  }
  const CutLine cut = cutLine(range.buffer.get(), range.begin, lineEnd, range.end);
  range.lineOffset = range.bufferOffset + static_cast<int64_t>(range.begin);
  range.begin = cut.next;
  range.searched = 0;
  range.line = cut.line;
  range.length = cut.length;
  return true;
}

UnreadBytes unreadRangeBytes(RangeLines& range) {
  if (range.failed || range.skipping ||
      range.bufferOffset + static_cast<int64_t>(range.begin) >= range.rangeEnd)
    return {};
  return unreadBytesOf(range.buffer.get(), range.begin, range.end, rangeBlockSize + 1);
}

void takeRangeLine(RangeLines& range, const char* lineFeed) {
  char* const data = range.buffer.get();
  const CutLine cut =
      cutLine(data, range.begin, static_cast<std::size_t>(lineFeed - data), range.end);
  range.lineOffset = range.bufferOffset + static_cast<int64_t>(range.begin);
  range.begin = cut.next;
  range.searched = 0;
  range.line = cut.line;
  range.length = cut.length;
}

std::vector<int64_t> cutRanges(int64_t first, int64_t end, std::size_t count) {
  std::vector<int64_t> starts(count);
  const int64_t bytes = end > first ? end - first : 0;
  const auto n = static_cast<int64_t>(count);
  // i * bytes / n without forming i * bytes, which could pass 2^63.
  for (int64_t i = 0; i < n; ++i)
    starts[static_cast<std::size_t>(i)] = first + bytes / n * i + bytes % n * i / n;
  return starts;
}

std::vector<int64_t> cutRangesFinerToTheEnd(int64_t first, int64_t end, int threads,
                                            int64_t smallest) {
  std::vector<int64_t> starts{first};
  const int64_t share = 2 * static_cast<int64_t>(threads < 1 ? 1 : threads);
  const int64_t largest = std::max((end - first) / (largestShare * share), smallest);
  for (int64_t start = first; end - start >= 2 * smallest;) {
    const int64_t left = end - start;
    start += std::clamp(left / share, smallest, largest);
    starts.push_back(start);
  }
  return starts;
}
