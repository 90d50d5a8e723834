// The settings a batch refuses before it reads a particle file: settings
// that cannot be right. The dialogue takes them as it always has and meets
// their consequences later (a math stop once the whole particle file has
// been read, a RED off by the decimals that a comma cut away); a batch of
// many runs says at once which file and line to mend, and how.
#pragma once

#include <string>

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
