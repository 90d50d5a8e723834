#include "run/settings.h"

#include "input/free_form_reader.h"

RunSettings readRunSettings(FreeFormReader& reader) {
  RunSettings settings;
  readStatement(reader, {textDestination(&settings.particleFileName[0], fileNameLength)});
  readStatement(reader, {integerDestination(settings.particleCapacity)});
  readStatement(reader, {integerDestination(settings.realizationCapacity)});
  int32_t modelCode = 0;
  readStatement(reader, {integerDestination(modelCode)});
  settings.modelCode = ModelCode{modelCode};
  readStatement(reader, {realDestination(settings.coefficientA)});
  readStatement(reader, {realDestination(settings.coefficientB)});
  readStatement(reader, {textDestination(&settings.reportFileName[0], fileNameLength)});
  return settings;
}
