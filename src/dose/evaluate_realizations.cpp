/*
 * Each realization is evaluated, stored, reported and printed before the next begins, and nothing
 * is caught here, so an exception ends the loop with the earlier realizations' output already
 * handed on.
 */
#include "dose/evaluate_realizations.h"

#include <string>

#include "dose/realization_result.h"
#include "output/field_formatter.h"

namespace {

// The last line break leaves an empty third line, which sets realizations
// apart on the console.
constexpr FormatItem resultItems[] = {literal("Log_Inactivation(No/N) = "), exponentField(12, 4),
                                      lineBreak(), literal("RED = "), exponentField(12, 4),
                                      lineBreak()};

}  // namespace

// `redList` is the caller's and needs room for `table.realizations` floats; with a count of 0
// nothing is written.
void evaluateRealizations(const DoseTable& table, const RunSettings& settings, float* redList,
                          ReportFile& report, Console& console) {
  for (int32_t r = 1; r <= table.realizations; ++r) {
    const RealizationResult result = evaluateRealization(
        table, settings.modelCode, settings.coefficientA, settings.coefficientB, r);
    // Realizations count from 1, the list from 0: realization 1 goes to redList[0].
    redList[r - 1] = result.red;
    writeRealizationLine(report, result);
    for (const std::string& line : renderLines(resultItems, {result.logInactivation, result.red}))
      writeFormattedLine(console, line);
  }
}
