/*
 * Judges a run's settings and words what it finds. refuseImplausibleSettings raises the first
 * fault that the settings show by themselves, settingsWarnings gathers warnings instead of
 * refusing, and curveFaultOnDoses weighs the curve against the doses, so it can run only after the
 * particle file is read. The first two rely on the SettingsPlaces that readRunSettings filled, for
 * the line of a setting and the text around a comma. The functions that return a fault's text give
 * an empty string for no fault, and callers test for that. Doses are brought to mJ/cm^2 before
 * they meet A and B.
 */
#include "run/settings_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "dose/dose_response.h"
#include "input/reader_diagnostics.h"
#include "output/csv.h"

namespace {

// The capacities and the model code are integers, the coefficients reals.
constexpr int firstRealSetting = 4;

// Below this, 4*B*d/A^2 at the mean dose d is lost against 1 in the
// quadratic's root: sqrt(A^2 + 4*B*d) - A keeps too few digits of a
// single-precision RED, and at 1e-16 none at all.
constexpr double negligibleCurvature = 1e-8;

constexpr double milliPerJoule = 10.0;  // J/m^2 over mJ/cm^2

// These faults concern a whole value, so the last field, the column, is left at its default; a
// comma's fault is thrown separately with its column.
[[noreturn]] void refuse(const SettingsPlaces& places, int setting, const std::string& inputPath,
                         const std::string& what) {
  throw FatalError{FailureKind::InvalidSetting, inputPath, what, places.lines[setting], {}};
}

std::string quotedName(const std::string& name) { return "\"" + printableName(name) + "\""; }

// An empty range does not count as digits, so a lone sign or an exponent without figures (5e) is
// turned down by the callers.
bool isDigits(const std::string& text, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  for (std::size_t i = from; i < to; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Digits, with a sign before them perhaps: a number that has no point or
// exponent yet, so that a comma after it may stand for its point.
bool isWholeNumber(const std::string& text) {
  const std::size_t from = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  return isDigits(text, from, text.size());
}

// Digits, and perhaps an exponent after them (5e2, 5D-3): a fraction's
// part of a decimal number.
bool isFraction(const std::string& text) {
  const std::size_t letter = text.find_first_of("DEQdeq");
  if (letter == std::string::npos) return isDigits(text, 0, text.size());
  // In 5e-3 the letter is at 1 and the sign counts 1, so the digits tested are those from 0 to 1
  // and from 3 to 4.
  const std::size_t sign =
      letter + 1 < text.size() && (text[letter + 1] == '+' || text[letter + 1] == '-') ? 1 : 0;
  return isDigits(text, 0, letter) && isDigits(text, letter + 1 + sign, text.size());
}

// Digits, with single commas between their groups, as in 000,000.
bool isDigitGroups(const std::string& text) {
  if (text.empty() || text.front() == ',' || text.back() == ',') return false;
  // The last character is known not to be a comma, so text[i + 1] stays inside the text whenever
  // text[i] is one.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == ',' ? text[i + 1] == ',' : !isDigits(text, i, i + 1)) return false;
  return true;
}

// "17,5" is read as 17: what it says, and what was probably meant. Only a
// whole number before the comma can have meant its comma as a point or
// between thousands; one that holds a point or an exponent already (1.5,2)
// is told how it is read, and nothing more.
std::string decimalCommaText(const SettingsPlaces& places) {
  const std::string& before = places.readText;
  const std::string& after = places.afterComma;
  const std::string written = before + "," + after;
  const std::string read = excerpt(written.data(), written.size()) + " is read as " + before +
                           ", since a comma ends a number; ";
  // A comma in a real is a decimal comma; in a count, one between thousands.
  if (places.commaSetting >= firstRealSetting && isDecimalComma(before, after))
    return read + "for " + before + "." + after + " write a decimal point";
  // A capacity of 5,000,000 arrives as 5 before the comma and 000,000 after it; without the inner
  // comma the text proposes 5000000.
  if (isWholeNumber(before) && places.commaSetting < firstRealSetting && isDigitGroups(after)) {
    std::string digits = after;
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    return read + "for " + before + digits + " write it without commas";
  }
  // Besides 1.5,2 this takes 1,000.5, whose 000.5 is neither a fraction nor groups of digits.
  return read + "the " + after + " after the comma is no part of it";
}

// A figure worked out from the settings and the doses, to six digits: the
// single-precision coefficients make more digits noise (4.2 and -0.2 turn
// back at 22.049997).
std::string figure(double value) {
  constexpr int digits = 6;
  char text[32];
  // At six digits the longest form, such as -1.23457e-308, has 13 characters, so the buffer
  // suffices. to_chars writes no terminating zero, hence the length from written.ptr.
  const auto written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  return std::string(text, written.ptr);
}

bool inCurrentFolder(const std::string& folder) {
#ifdef _WIN32
  return folder.empty() || folder == "./" || folder == ".\\";
#else
  return folder.empty() || folder == "./";
#endif
}

}  // namespace

bool isDecimalComma(const std::string& before, const std::string& after) {
  return isWholeNumber(before) && isFraction(after);
}

void refuseImplausibleSettings(const RunSettings& settings, const SettingsPlaces& places,
                               const std::string& inputPath) {
  // The range leaves out the two names. Within a setting the comma goes first, since the value
  // read is just the part before it: a model code written 3,5 is told of its comma, not that 3 is
  // no model.
  for (int setting = 1; setting <= coefficientBSetting; ++setting) {
    if (setting == places.commaSetting)
      throw FatalError{FailureKind::InvalidSetting, inputPath, decimalCommaText(places),
                       places.lines[setting], static_cast<int64_t>(places.commaColumn)};
    if (setting == modelSetting && !modelCodeFault(settings.modelCode).empty())
      refuse(places, setting, inputPath, modelCodeFault(settings.modelCode));
    // Raised at B's own turn, so that the line named is B's; by then the model code has been
    // accepted.
    if (const std::string fault = coefficientBFault(settings.modelCode, settings.coefficientB);
        setting == coefficientBSetting && !fault.empty())
      refuse(places, setting, inputPath, fault);
  }
}

// The cast picks the integer overload; passing modelCode as it stands would call this same
// function without end.
std::string modelCodeFault(ModelCode modelCode) {
  return modelCodeFault(static_cast<long long>(modelCode));
}

std::string modelCodeFault(long long code) {
  if (code == static_cast<long long>(ModelCode::Quadratic) ||
      code == static_cast<long long>(ModelCode::Linear))
    return "";
  return modelCodeFault(std::to_string(code));
}

// Compares the characters and converts nothing, so a code of any length can be judged without
// overflow.
std::string modelCodeFault(const std::string& code) {
  if (code == "1" || code == "2") return "";
  return "model code " + code + " is neither 1 (quadratic) nor 2 (linear)";
}

std::string coefficientBFault(ModelCode modelCode, float coefficientB) {
  // A B of -0 compares equal to 0 and is a fault too.
  if (modelCode != ModelCode::Quadratic || coefficientB != 0.0f) return "";
  return "model 1 with B = 0 has no root; for a first-order curve use model 2 with A = 0 "
         "and B = 1/D10 (m\u00b2/J)";
}

Warnings settingsWarnings(const RunSettings& settings, const SettingsPlaces& places,
                          const std::string& settingsName, const std::string& inputPath) {
  Warnings warnings;
  const std::string folder = partsOf(settingsName).folder;
  for (int setting = 0; setting < settingsCount; ++setting) {
    const int64_t line = places.lines[setting];
    if (setting == places.commaSetting)
      warnings.push_back({decimalCommaText(places), inputPath, line});
    if (setting != particleFileSetting && setting != reportFileSetting) continue;
    // The name is still blank-padded, so its size is the length it was cut to, which the warning
    // quotes.
    const std::string& name =
        setting == particleFileSetting ? settings.particleFileName : settings.reportFileName;
    if (!places.uncutNames[setting].empty())
      warnings.push_back({cutNameText(places.uncutNames[setting], name.size()), inputPath, line});
    const std::string taken = trimmedName(name);
    const std::string beside = nameBeside(settingsName, taken);
    // No warning for a blank name, for one that nameBeside leaves unchanged, or for a settings
    // file in the current folder, where both readings give the same file.
    if (!taken.empty() && beside != taken && !inCurrentFolder(folder))
      warnings.push_back({"the relative name " + quotedName(taken) +
                              " is taken from the current folder, as " + fullPathOf(taken) +
                              "; the command line takes it beside the settings file, as " +
                              fullPathOf(beside),
                          inputPath, line});
  }
  return warnings;
}

std::string cutNameText(const std::string& written, std::size_t length) {
  return "the name " + quotedName(written) + " is longer than " + std::to_string(length) +
         " characters and is taken as " + quotedName(trimmedName(written.substr(0, length)));
}

std::string turningPointText(ModelCode model, float a, float b) {
  // Written as a negation so that a NaN also gives no text.
  if (model != ModelCode::Quadratic || !(b < 0.0f)) return "";
  // A is widened before it is squared, which keeps the product out of single precision. A = 4.2
  // and B = -0.2 give 17.64 / 0.8 = 22.05 mJ/cm^2, or 220.5 J/m^2.
  const double turning = -double{a} * a / (4.0 * b);
  return "model 1 with B = " + shortestReal(b) +
         " < 0 turns back at the dose -A\u00b2/(4B) = " + figure(turning) + " mJ/cm\u00b2 (" +
         figure(turning * milliPerJoule) +
         " J/m\u00b2): a dose beyond it has no log inactivation and is refused";
}

DoseSum doseSumOf(const std::vector<DoseColumn>& columns, DoseUnit stored) {
  DoseSum total;
  for (const DoseColumn& column : columns) {
    for (int32_t j = 0; j < column.count; ++j)
      total.sum += inUnit(column.doses[j], DoseUnit::MilliJoulePerSquareCentimetre, stored);
    // A negative count adds no dose above, and must not lower the total either.
    total.count += std::max(column.count, 0);
  }
  return total;
}

// checkCurveBesideTheWork asks this before it sets a thread aside for the check, and
// curveFaultOnDoses returns early on it; the two must agree.
bool curveChecksDoses(ModelCode model, float b) {
  return model == ModelCode::Quadratic && b != 0.0f;
}

std::string curveFaultOnDoses(ModelCode model, float a, float b,
                              const std::vector<DoseColumn>& columns, DoseUnit stored,
                              const std::string& particlePath, const DoseSum* sum) {
  if (!curveChecksDoses(model, b)) return "";
  constexpr DoseUnit milli = DoseUnit::MilliJoulePerSquareCentimetre;
  constexpr DoseUnit joule = DoseUnit::JoulePerSquareMetre;
  int64_t record = 0;
  // Only a negative B can bring the discriminant below zero as the dose grows. The record number
  // runs on across realizations while j starts anew: after a realization of 3 doses, the second
  // dose of the next is record 5.
  for (std::size_t r = 0; r < columns.size() && b < 0.0f; ++r) {
    const DoseColumn& column = columns[r];
    for (int32_t j = 0; j < column.count; ++j, ++record) {
      const double dose = inUnit(column.doses[j], milli, stored);
      if (quadraticDiscriminant(a, b, dose) < 0.0)
        return "the dose " + figure(inUnit(column.doses[j], joule, stored)) + " J/m\u00b2 (" +
               figure(dose) + " mJ/cm\u00b2) of particle " + std::to_string(j + 1) +
               " of realization " + std::to_string(r + 1) + " (record " +
               std::to_string(record + 1) + " of " + particlePath +
               ") lies beyond the turning point " + figure(-double{a} * a / (4.0 * b)) +
               " mJ/cm\u00b2 of model 1 with B = " + shortestReal(b) +
               ", where the curve has no log inactivation";
    }
  }
  const DoseSum total = sum != nullptr ? *sum : doseSumOf(columns, stored);
  // Without a positive sum there is no mean dose to weigh B at, and a count of 0 would be divided
  // by.
  if (total.count == 0 || total.sum <= 0.0) return "";
  const double meanDose = total.sum / static_cast<double>(total.count);
  // With A = 1 and a mean dose of 20, B = 1e-10 gives 8e-9 and is refused, while B = 1e-9 gives
  // 8e-8 and passes.
  const double curvature = 4.0 * std::fabs(double{b}) * meanDose / (double{a} * a);
  // A = 0 makes the curvature infinite and returns here, so the 1/(10·A) below does not divide by
  // zero; a NaN returns too.
  if (!(curvature < negligibleCurvature)) return "";
  return "model 1 with B = " + shortestReal(b) + " is negligible against A = " + shortestReal(a) +
         " at the mean dose " + figure(meanDose) + " mJ/cm\u00b2 of " + particlePath +
         " (4\u00b7B\u00b7d/A\u00b2 = " + figure(curvature) + ", below " +
         figure(negligibleCurvature) +
         "): the quadratic's root cancels to nothing in rounding; for this first-order curve "
         "use model 2 with A = 0 and B = 1/(10\u00b7A) = " +
         figure(1.0 / (milliPerJoule * a)) + " m\u00b2/J";
}
