// The settings that cannot be right, or that may not be what was meant, in
// one place for every face. A batch (and Python) refuses a setting that
// cannot be right before it reads a particle file, and a curve that does
// not fit the file's doses right after the read: a batch of many runs says
// at once which file and line to mend, and how. The dialogue takes the
// settings as it always has and meets their consequences later (a math stop
// once the whole particle file has been read, a RED off by the decimals a
// comma cut away); it warns of what it reads other than as written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/warning.h"
#include "dose/dose_columns.h"
#include "dose/dose_unit.h"
#include "run/settings.h"

// Raises FatalError InvalidSetting naming the settings file (inputPath),
// the line and what to write instead, for the first of these in the file's
// order: a number directly followed by a comma and a digit (a decimal
// comma, read as the number before it); a model code other than 1 and 2;
// model 1 with B = 0, which has no root.
void refuseImplausibleSettings(const RunSettings& settings, const SettingsPlaces& places,
                               const std::string& inputPath);

// What is wrong with a model code that is no model ("model code 3 is
// neither 1 (quadratic) nor 2 (linear)"), and with a coefficient B that
// gives the model no root; "" where nothing is. Both say how to mend it,
// wherever the model was written (a settings file, an organisms table).
std::string modelCodeFault(ModelCode modelCode);
std::string coefficientBFault(ModelCode modelCode, float coefficientB);
// The same for a code as written, of any size ("" for 1 and 2).
std::string modelCodeFault(long long code);
std::string modelCodeFault(const std::string& code);

// What the dialogue reads other than as written, a warning each, naming
// the settings file (inputPath) and the line: a name cut at the dialogue's
// 40 characters; a decimal comma; a relative name of a settings file that
// lies in another folder (settingsName, as given), which the dialogue takes
// from the current folder.
Warnings settingsWarnings(const RunSettings& settings, const SettingsPlaces& places,
                          const std::string& settingsName, const std::string& inputPath);

// Whether a number written as `before`, a comma and `after` is a decimal
// number whose point was written as a comma: digits (a sign before them
// perhaps) before it, digits and perhaps an exponent after it. A number
// that holds a point or an exponent before the comma (1.5,2) is not one.
bool isDecimalComma(const std::string& before, const std::string& after);

// The words of a name cut to `length` characters: the name as written,
// as taken, and the length.
std::string cutNameText(const std::string& written, std::size_t length);

// Model 1 with B < 0 turns back at the dose -A^2/(4B): the words that say
// so, "" for any other curve.
std::string turningPointText(ModelCode model, float a, float b);

// The doses' sum in mJ/cm^2, added one by one in file order, and their
// count: the mean dose curveFaultOnDoses weighs a curve's curvature at.
struct DoseSum {
  double sum = 0.0;
  int64_t count = 0;
};
DoseSum doseSumOf(const std::vector<DoseColumn>& columns, DoseUnit stored);

// Whether curveFaultOnDoses has the doses to go through for this curve:
// model 1 with B other than 0.
bool curveChecksDoses(ModelCode model, float b);

// The curve's fault against the doses read (particlePath's, stored in
// `stored`, in file order, realization by realization), "" for none: under model 1, a dose beyond
// the turning point of B < 0, named with its realization, its particle and
// its record of the file; a B so small against A at the file's mean dose
// that the quadratic's root cancels to nothing in rounding.
// `sum`, where given, is the doses' doseSumOf, which a study works out
// once for all its organisms on a file.
std::string curveFaultOnDoses(ModelCode model, float a, float b,
                              const std::vector<DoseColumn>& columns, DoseUnit stored,
                              const std::string& particlePath, const DoseSum* sum = nullptr);
