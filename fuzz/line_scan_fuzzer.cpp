// Fuzz target of the one-pass reading of the solver's lines: the input is
// the unread bytes of a buffer, in a block of exactly their size and the
// LF written after them. From every line's first byte, a line that
// readPlainLine takes must be one readPlainRecord takes on the line cut
// there, to the same values, places and name, and must end at the first LF
// within the bytes; and so for readColumnLine against readColumnRecord, with
// a column plan that the input's first byte chooses. Nothing is loaded
// beyond the block (AddressSanitizer).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "memory_source.h"
#include "particles/column_line.h"
#include "particles/plain_line.h"

namespace {

uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The line that begins at `begin`, as a line source cuts it, an LF after it.
std::string cutAt(const char* begin, const char* lineFeed) {
  std::string line(begin, lineFeed);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line + '\n';
}

ColumnFormat formatOf(uint8_t choice) {
  ColumnFormat format;
  format.numbers = 1 + choice % 16;
  format.dose = (choice / 16) % format.numbers;
  format.weight = choice & 0x40 ? format.numbers - 1 : -1;
  format.time = choice & 0x80 ? 0 : -1;
  format.position = format.numbers >= positionValueCount && (choice & 0x20) != 0;
  return format;
}

void comparePlain(const char* begin, const char* dataEnd, const char* readable) {
  PlainRecord fast;
  const char* lineFeed = nullptr;
  if (!readPlainLine(begin, dataEnd, readable, fast, lineFeed)) return;
  FUZZ_CHECK(lineFeed < dataEnd && *lineFeed == '\n');
  FUZZ_CHECK(std::memchr(begin, '\n', static_cast<std::size_t>(lineFeed - begin)) == nullptr);
  const std::string cut = cutAt(begin, lineFeed);
  PlainRecord reference;
  FUZZ_CHECK(readPlainRecord(cut.data(), cut.size() - 1, reference));
  for (int i = 0; i < positionValueCount; ++i)
    FUZZ_CHECK(bitsOf(fast.position[i]) == bitsOf(reference.position[i]));
  FUZZ_CHECK(bitsOf(fast.dose) == bitsOf(reference.dose));
  FUZZ_CHECK(fast.doseAt - begin == reference.doseAt - cut.data());
  FUZZ_CHECK(fast.name - begin == reference.name - cut.data());
  FUZZ_CHECK(fast.nameLength == reference.nameLength && fast.joined == reference.joined);
}

void compareColumns(const char* begin, const char* dataEnd, const char* readable,
                    const ColumnFormat& format, const ColumnPlan& plan) {
  ColumnRecord fast;
  const char* lineFeed = nullptr;
  if (!readColumnLine(begin, dataEnd, readable, plan, fast, lineFeed)) return;
  FUZZ_CHECK(lineFeed < dataEnd && *lineFeed == '\n');
  FUZZ_CHECK(std::memchr(begin, '\n', static_cast<std::size_t>(lineFeed - begin)) == nullptr);
  const std::string cut = cutAt(begin, lineFeed);
  ColumnRecord reference;
  FUZZ_CHECK(readColumnRecord(cut.data(), cut.size() - 1, format, reference) == ColumnLine::Record);
  FUZZ_CHECK(bitsOf(fast.dose) == bitsOf(reference.dose));
  FUZZ_CHECK(bitsOf(fast.weight) == bitsOf(reference.weight));
  FUZZ_CHECK(bitsOf(fast.time) == bitsOf(reference.time));
  for (int i = 0; i < positionValueCount; ++i)
    FUZZ_CHECK(bitsOf(fast.position[i]) == bitsOf(reference.position[i]));
  FUZZ_CHECK(fast.name - begin == reference.name - cut.data());
  FUZZ_CHECK(fast.nameLength == reference.nameLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const ColumnFormat format = formatOf(data[0]);
  const ColumnPlan plan = columnPlanOf(format);
  const std::unique_ptr<char[]> block(new char[size + 1]);
  std::memcpy(block.get(), data, size);
  block[size] = '\n';
  const char* const dataEnd = block.get() + size;
  const char* const readable = dataEnd + 1;
  for (const char* line = block.get(); line < dataEnd;) {
    comparePlain(line, dataEnd, readable);
    compareColumns(line, dataEnd, readable, format, plan);
    line = static_cast<const char*>(
               std::memchr(line, '\n', static_cast<std::size_t>(readable - line))) +
           1;
  }
  return 0;
}
