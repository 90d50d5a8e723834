#include "run/settings.h"

#include "input/free_form_reader.h"
#include "input/line_source.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool endsWord(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n'; }

// After the statement of setting `index`: the line it read its value on and,
// for a number directly followed by a comma and a digit, that number.
void notePlace(const LineSource& source, int index, SettingsPlaces* places) {
  if (places == nullptr) return;
  places->lines[index] = source.lineNumber;
  const char* const line = source.line;
  const std::size_t end = source.position;
  if (places->commaSetting >= 0 || end == 0 || line[end] != ',' || !isDigit(line[end + 1])) return;
  std::size_t begin = end;
  while (begin > 0 && !endsWord(line[begin - 1])) --begin;
  // Digits, and further commas between them, as in 5,000,000.
  std::size_t digitsEnd = end + 1;
  while (isDigit(line[digitsEnd]) || (line[digitsEnd] == ',' && isDigit(line[digitsEnd + 1])))
    ++digitsEnd;
  places->commaSetting = index;
  places->commaColumn = begin + 1;
  places->readText.assign(line + begin, end - begin);
  places->commaDigits.assign(line + end + 1, digitsEnd - end - 1);
}

}  // namespace

RunSettings readRunSettings(FreeFormReader& reader, SettingsPlaces* places) {
  RunSettings settings;
  const LineSource& source = *reader.source;
  readStatement(reader, {textDestination(&settings.particleFileName[0], fileNameLength)});
  if (places != nullptr) places->lines[0] = source.lineNumber;
  readStatement(reader, {integerDestination(settings.particleCapacity)});
  notePlace(source, 1, places);
  readStatement(reader, {integerDestination(settings.realizationCapacity)});
  notePlace(source, 2, places);
  int32_t modelCode = 0;
  readStatement(reader, {integerDestination(modelCode)});
  notePlace(source, 3, places);
  settings.modelCode = ModelCode{modelCode};
  readStatement(reader, {realDestination(settings.coefficientA)});
  notePlace(source, 4, places);
  readStatement(reader, {realDestination(settings.coefficientB)});
  notePlace(source, 5, places);
  readStatement(reader, {textDestination(&settings.reportFileName[0], fileNameLength)});
  if (places != nullptr) places->lines[6] = source.lineNumber;
  return settings;
}
