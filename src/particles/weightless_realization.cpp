#include "particles/weightless_realization.h"

#include <cstdint>
#include <optional>

#include "base/fatal_error.h"
#include "base/os.h"
#include "input/line_source.h"
#include "particles/column_header.h"
#include "particles/column_record.h"

namespace {

// The first realization whose weights are all 0, or 0 for none.
int32_t weightlessRealization(const DoseTable& table) {
  for (int32_t r = 1; r <= table.realizations; ++r) {
    const float* weights = weightsOf(table, r);
    const int32_t count = countOf(table, r);
    bool weighs = false;
    for (int32_t p = 0; p < count && !weighs; ++p) weighs = weights[p] != 0.0f;
    if (count > 0 && !weighs) return r;
  }
  return 0;
}

// The line of record `record` (from 0) of the file, as the column reader
// counts records; none for a file that cannot be read again from its start.
std::optional<int64_t> lineOfRecord(const std::string& name, const std::string& path,
                                    const ColumnReading& reading, int64_t record) {
  // A FIFO would wait for a writer that has gone: only a regular file is
  // opened again.
  if (os::identityOf(name).kind != os::FileKind::Regular) return std::nullopt;
  const int fd = os::openForReading(name);
  if (fd < 0) return std::nullopt;
  struct Closing {
    int fd;
    ~Closing() { (void)os::closeFile(fd); }
  } closing{fd};
  if (os::fileSize(fd) < 0) return std::nullopt;
  LineSource source;
  openLineSource(source, fd, path, false);
  const ColumnHeader header = readColumnHeader(source);
  const ColumnFormat format = columnFormatOf(header, reading, path);
  ColumnRecord parsed;
  for (int64_t seen = 0; nextLine(source);)
    if (readColumnRecord(source.line, source.lineLength, format, parsed) == ColumnLine::Record &&
        seen++ == record)
      return source.lineNumber;
  return std::nullopt;
}

}  // namespace

void refuseWeightlessRealizations(const DoseTable& table, const std::string& name,
                                  const std::string& path, const ColumnReading& reading) {
  if (table.weights == nullptr) return;
  const int32_t realization = weightlessRealization(table);
  if (realization == 0) return;
  // Realization r begins with the record that closed r - 1 (realization_closing.h).
  int64_t first = 0;
  for (int32_t r = 1; r < realization; ++r) first += countOf(table, r);
  const std::string what = "realization " + std::to_string(realization) +
                           " weighs nothing: each of its " +
                           std::to_string(countOf(table, realization)) +
                           " particles has a weight of 0 in the column \"" + reading.weight +
                           "\", so it has no mean surviving fraction";
  if (const std::optional<int64_t> line = lineOfRecord(name, path, reading, first))
    throw FatalError{FailureKind::ValueConversionError, path,
                     what + "; its first record is on this line", *line};
  throw FatalError{
      FailureKind::ValueConversionError, path,
      what + "; its first record is record " + std::to_string(first + 1) + " of the file"};
}
