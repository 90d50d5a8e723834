#include "run/settings_check.h"

#include <algorithm>
#include <string>

#include "base/fatal_error.h"
#include "input/reader_diagnostics.h"

namespace {

constexpr int modelSetting = 3;
constexpr int coefficientBSetting = 5;
// The capacities and the model code are integers, the coefficients reals.
constexpr int firstRealSetting = 4;

[[noreturn]] void refuse(const SettingsPlaces& places, int setting, const std::string& inputPath,
                         const std::string& what) {
  throw FatalError{FailureKind::InvalidSetting, inputPath, what, places.lines[setting], {}};
}

}  // namespace

void refuseImplausibleSettings(const RunSettings& settings, const SettingsPlaces& places,
                               const std::string& inputPath) {
  for (int setting = 1; setting <= coefficientBSetting; ++setting) {
    if (setting == places.commaSetting) {
      const std::string written = places.readText + "," + places.commaDigits;
      // A comma in a real is a decimal comma; in a count, one between thousands.
      std::string digits = places.commaDigits;
      digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
      const std::string meant =
          setting >= firstRealSetting
              ? "for " + places.readText + "." + places.commaDigits + " write a decimal point"
              : "for " + places.readText + digits + " write it without commas";
      throw FatalError{FailureKind::InvalidSetting, inputPath,
                       excerpt(written.data(), written.size()) + " is read as " + places.readText +
                           ", since a comma ends a number; " + meant,
                       places.lines[setting], static_cast<int64_t>(places.commaColumn)};
    }
    if (setting == modelSetting && !modelCodeFault(settings.modelCode).empty())
      refuse(places, setting, inputPath, modelCodeFault(settings.modelCode));
    if (const std::string fault = coefficientBFault(settings.modelCode, settings.coefficientB);
        setting == coefficientBSetting && !fault.empty())
      refuse(places, setting, inputPath, fault);
  }
}

std::string modelCodeFault(ModelCode modelCode) {
  if (redUnitOf(modelCode)) return "";
  return "model code " + std::to_string(static_cast<int32_t>(modelCode)) +
         " is neither 1 (quadratic) nor 2 (linear)";
}

std::string coefficientBFault(ModelCode modelCode, float coefficientB) {
  if (modelCode != ModelCode::Quadratic || coefficientB != 0.0f) return "";
  return "model 1 with B = 0 has no root; for a first-order curve use model 2 with A = 0 "
         "and B = 1/D10 (m\u00b2/J)";
}
