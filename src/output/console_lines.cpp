/*
 * Turns a realization's number and count, or its evaluated result, into fixed-layout console
 * lines. Each public function pairs a constant item list with its values, and writeLines renders
 * them and writes the resulting lines in order.
 */
#include "output/console_lines.h"

#include <string>

#include "output/field_formatter.h"

namespace {

// Only the two integer fields take a value, so the values in writeProgressPair must stay in this
// order: the realization, then the count.
constexpr FormatItem progressItems[] = {literal("Realization: "), integerField(5), lineBreak(),
                                        literal("No._Particles: "), integerField(7)};

// The last line break leaves an empty third line, which sets realizations
// apart on the console.
constexpr FormatItem resultItems[] = {literal("Log_Inactivation(No/N) = "),
                                      exponentField(12, 4),
                                      lineBreak(),
                                      literal("RED = "),
                                      exponentField(12, 4),
                                      lineBreak()};

void writeLines(Console& console, const LineFormat& format,
                std::initializer_list<FormatValue> values) {
  for (const std::string& line : renderLines(format, values)) writeFormattedLine(console, line);
}

}  // namespace

void writeProgressPair(Console& console, int32_t realization, int32_t count) {
  writeLines(console, progressItems, {realization, count});
}

void writeResultLines(Console& console, const RealizationResult& result) {
  writeLines(console, resultItems, {result.logInactivation, result.red});
}
