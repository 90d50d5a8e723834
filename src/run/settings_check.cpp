#include "run/settings_check.h"

#include <algorithm>
#include <string>

#include "base/fatal_error.h"
#include "input/reader_diagnostics.h"
#include "output/csv.h"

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
  return modelCodeFault(static_cast<long long>(modelCode));
}

std::string modelCodeFault(long long code) {
  if (code == static_cast<long long>(ModelCode::Quadratic) ||
      code == static_cast<long long>(ModelCode::Linear))
    return "";
  return modelCodeFault(std::to_string(code));
}

std::string modelCodeFault(const std::string& code) {
  if (code == "1" || code == "2") return "";
  return "model code " + code + " is neither 1 (quadratic) nor 2 (linear)";
}

std::string curveFault(ModelCode modelCode, float coefficientA, float coefficientB) {
  if (std::string fault = coefficientBFault(modelCode, coefficientB); !fault.empty()) return fault;
  if (modelCode != ModelCode::Quadratic || !(coefficientB < 0.0f)) return "";
  // d = A*L + B*L^2 is largest where L = -A / (2B): -A^2 / (4B) mJ/cm^2.
  const double a = coefficientA;
  const double b = coefficientB;
  return "model 1 with B < 0 bends back at its turning point, a dose of " +
         shortestReal(static_cast<float>(-a * a / (4.0 * b))) +
         " mJ/cm\u00b2, and has no root for any dose beyond it";
}

std::string coefficientBFault(ModelCode modelCode, float coefficientB) {
  if (modelCode != ModelCode::Quadratic || coefficientB != 0.0f) return "";
  return "model 1 with B = 0 has no root; for a first-order curve use model 2 with A = 0 "
         "and B = 1/D10 (m\u00b2/J)";
}
