#include "run/settings.h"

#include "input/free_form_reader.h"
#include "input/line_source.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool endsWord(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n'; }

// After the statement of setting `index`: the line it read its value on and,
// for a number directly followed by a comma and a digit, that number and
// what follows the comma.
void notePlace(const LineSource& source, bool number, int index, SettingsPlaces* places) {
  if (places == nullptr) return;
  places->lines[index] = source.lineNumber;
  const char* const line = source.line;
  const std::size_t end = source.position;
  if (!number || places->commaSetting >= 0 || end == 0 || line[end] != ',' ||
      !isDigit(line[end + 1]))
    return;
  std::size_t begin = end;
  while (begin > 0 && !endsWord(line[begin - 1])) --begin;
  // Digits, and further commas between them, as in 5,000,000; then the
  // rest of the word, as the 5e2 of 17,5e2 or the 000.5 of 1,000.5.
  std::size_t restEnd = end + 1;
  while (isDigit(line[restEnd]) || (line[restEnd] == ',' && isDigit(line[restEnd + 1]))) ++restEnd;
  while (!endsWord(line[restEnd]) && line[restEnd] != '/' && line[restEnd] != '\0') ++restEnd;
  places->commaSetting = index;
  places->commaColumn = begin + 1;
  places->readText.assign(line + begin, end - begin);
  places->afterComma.assign(line + end + 1, restEnd - end - 1);
}

}  // namespace

void readRunSettings(FreeFormReader& reader, int32_t nameLength, RunSettings& settings,
                     SettingsPlaces* places) {
  settings = RunSettings{};
  settings.particleFileName.assign(static_cast<std::size_t>(nameLength), ' ');
  settings.reportFileName.assign(static_cast<std::size_t>(nameLength), ' ');
  const LineSource& source = *reader.source;
  const auto read = [&](Destination destination) {
    readStatement(reader, {destination});
    notePlace(source, destination.kind != DestinationKind::Text, settings.valuesRead, places);
    ++settings.valuesRead;
  };
  // A name is read whole and then cut, as a destination of nameLength
  // would cut it, so that a name cut is known.
  std::string whole(textWorkAreaLength, ' ');
  const auto readName = [&](std::string& name) {
    const int setting = settings.valuesRead;
    whole.assign(textWorkAreaLength, ' ');
    read(textDestination(&whole[0], textWorkAreaLength));
    const std::size_t length = static_cast<std::size_t>(nameLength);
    name.assign(whole, 0, length);
    if (places != nullptr && whole.find_first_not_of(' ', length) != std::string::npos)
      places->uncutNames[setting] = whole.substr(0, whole.find_last_not_of(' ') + 1);
  };
  readName(settings.particleFileName);
  read(integerDestination(settings.particleCapacity));
  read(integerDestination(settings.realizationCapacity));
  int32_t modelCode = 0;
  read(integerDestination(modelCode));
  settings.modelCode = ModelCode{modelCode};
  read(realDestination(settings.coefficientA));
  read(realDestination(settings.coefficientB));
  readName(settings.reportFileName);
}
