// Evaluates realizations 1 to n in order: each one's result, its RED into the
// RED list, its report line and its three console result lines.
#pragma once

#include "input/dose_table.h"
#include "output/report_file.h"
#include "run/console.h"
#include "run/run_settings.h"

void evaluateRealizations(const DoseTable& table, const RunSettings& settings, float* redList,
                          ReportFile& report, Console& console);
