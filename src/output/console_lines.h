// The formatted lines that the dialogue shows on the console while a run
// goes on: a progress pair for every realization the particle file reader
// closes, and the result lines of every realization evaluated. Each line is
// written the moment it is complete; a line that cannot be written raises
// FatalError WriteFailure naming standard output.
#pragma once

#include <cstdint>

#include "base/console.h"
#include "dose/realization_result.h"

// "Realization: " and the number in 5 characters, then "No._Particles: "
// and the count in 7.
void writeProgressPair(Console& console, int32_t realization, int32_t count);

// "Log_Inactivation(No/N) = " and "RED = ", each with its value in the
// 12-character exponent form, then an empty formatted line.
void writeResultLines(Console& console, const RealizationResult& result);
