// The seven settings of a run, read from the input file in this order.
// Nothing is checked when they are read: capacities below 1, other model
// codes and zero coefficients meet their consequences later.
#pragma once

#include <cstdint>
#include <string>

#include "dose/model_code.h"

inline constexpr int32_t fileNameLength = 40;

struct RunSettings {
  std::string particleFileName = std::string(fileNameLength, ' ');
  int32_t particleCapacity = 0;
  int32_t realizationCapacity = 0;
  ModelCode modelCode{};  // as read: any code, not only the two models
  float coefficientA = 0.0f;
  float coefficientB = 0.0f;
  std::string reportFileName = std::string(fileNameLength, ' ');
};

struct FreeFormReader;

// Reads the seven settings with seven one-value statements, each starting on
// the line after the previous value; a remark may follow a value on its line.
// Raises the FatalError kinds of readStatement (free_form_reader.h), naming
// the input file.
RunSettings readRunSettings(FreeFormReader& reader);
