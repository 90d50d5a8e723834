#include "run/settings.h"

#include "input/free_form_reader.h"

void readRunSettings(FreeFormReader& reader, int32_t nameLength, RunSettings& settings) {
  settings = RunSettings{};
  settings.particleFileName.assign(static_cast<std::size_t>(nameLength), ' ');
  settings.reportFileName.assign(static_cast<std::size_t>(nameLength), ' ');
  const Destination destinations[] = {
      textDestination(&settings.particleFileName[0], nameLength),
      integerDestination(settings.particleCapacity),
      integerDestination(settings.realizationCapacity),
      integerDestination(settings.modelCode),
      realDestination(settings.coefficientA),
      realDestination(settings.coefficientB),
      textDestination(&settings.reportFileName[0], nameLength)};
  for (const Destination& destination : destinations) {
    readStatement(reader, &destination, 1);
    ++settings.valuesRead;
  }
}
