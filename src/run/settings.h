// The seven settings of a run, read from the input file in this order.
// Nothing is checked when they are read: capacities below 1, other model
// codes and zero coefficients meet their consequences later.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dose/model_code.h"

// The dialogue's names are 40 characters, blank-padded: a longer one is cut
// there, as stored settings files may rely on. A batch reads them whole.
inline constexpr int32_t fileNameLength = 40;

struct RunSettings {
  // How many of the seven were read, in order: a settings file that fails
  // on one keeps those before it (its particle file's name, above all).
  int32_t valuesRead = 0;
  std::string particleFileName = std::string(fileNameLength, ' ');
  int32_t particleCapacity = 0;
  int32_t realizationCapacity = 0;
  ModelCode modelCode{};  // as read: any code, not only the two models
  float coefficientA = 0.0f;
  float coefficientB = 0.0f;
  std::string reportFileName = std::string(fileNameLength, ' ');
};

// Where the settings stood in their file, for the checks that a batch makes
// of them (settings_check.h), by the settings' order from 0.
inline constexpr int settingsCount = 7;
inline constexpr int particleFileSetting = 0;
inline constexpr int modelSetting = 3;
inline constexpr int coefficientBSetting = 5;
inline constexpr int reportFileSetting = 6;
struct SettingsPlaces {
  int64_t lines[settingsCount] = {};  // the line each value was read on
  // The first number directly followed by a comma and a digit: which
  // setting (-1: none), the column where it begins, its text up to the
  // comma and the word after the comma (its digits, any further commas
  // between them and what follows them up to a blank, a slash or the
  // line's end).
  int commaSetting = -1;
  std::size_t commaColumn = 0;
  std::string readText;
  std::string afterComma;
  // A name as written, by its setting, where it was cut to the names'
  // length; "" where it was not.
  std::array<std::string, settingsCount> uncutNames;
};

struct FreeFormReader;

// Reads the seven settings into `settings` with seven one-value statements,
// each starting on the line after the previous value; a remark may follow a
// value on its line. The two names take nameLength characters (blank-padded,
// a longer name cut there). Raises the FatalError kinds of readStatement
// (free_form_reader.h), naming the input file, with the values read before
// the failure left in `settings`. With `places`, notes where they stood.
void readRunSettings(FreeFormReader& reader, int32_t nameLength, RunSettings& settings,
                     SettingsPlaces* places = nullptr);
