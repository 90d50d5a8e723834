#include "run/settings.h"

#include "input/free_form_reader.h"

void readRunSettings(FreeFormReader& reader, int32_t nameLength, RunSettings& settings) {
  settings = RunSettings{};
  settings.particleFileName.assign(static_cast<std::size_t>(nameLength), ' ');
  settings.reportFileName.assign(static_cast<std::size_t>(nameLength), ' ');
  const auto read = [&](Destination destination) {
    readStatement(reader, {destination});
    ++settings.valuesRead;
  };
  read(textDestination(&settings.particleFileName[0], nameLength));
  read(integerDestination(settings.particleCapacity));
  read(integerDestination(settings.realizationCapacity));
  int32_t modelCode = 0;
  read(integerDestination(modelCode));
  settings.modelCode = ModelCode{modelCode};
  read(realDestination(settings.coefficientA));
  read(realDestination(settings.coefficientB));
  read(textDestination(&settings.reportFileName[0], nameLength));
}
