/*
 * Words the lines that report on runs: a run's result or failure, the warnings, and a progress
 * text. The functions only build and return strings, leaving the writing to the caller. Each line
 * ends with a newline except the progress text, which has none.
 */
#include "output/batch_lines.h"

#include "output/figure_text.h"

namespace {

// Five significant digits as the report's exponent fields have them, in
// the shorter of plain and exponent form, trailing zeros dropped.
std::string shown(float value) { return significantText(value); }

// Only a count of exactly 1 takes the singular, so 0 reads as "0 particles".
std::string counted(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

constexpr std::size_t longestShownName = 40;

}  // namespace

std::string runLine(std::string_view settings, const RedFigures& figures, ModelCode modelCode) {
  std::string line(settings);
  line += ": " + counted(figures.realizations, "realization", "realizations") + " of ";
  // Realizations of unequal size give a range, such as "990 to 1000 particles"; the noun follows
  // the larger count.
  if (figures.minParticles != figures.maxParticles)
    line += std::to_string(figures.minParticles) + " to ";
  line += counted(figures.maxParticles, "particle", "particles");
  const std::string unit = redUnitText(modelCode);
  // Without a summary there is no mean or interval to show, so the line gives the first RED alone.
  if (figures.summary) {
    line += ": RED " + shown(figures.summary->meanRed) + " " + unit + " +- " +
            shown(figures.summary->halfWidth) + " (95%)\n";
  } else {
    line += ": RED " + shown(figures.firstRed) + " " + unit + "\n";
  }
  return line;
}

std::string failedRunLine(std::string_view settings, std::string_view kind) {
  return std::string(settings) + ": failed: " + std::string(kind) + "\n";
}

std::string namelessWarningLine(const Warning& warning) {
  return "uvred: warning: " + warningText(warning) + "\n";
}

std::string batchWarningLine(std::string_view settings, const Warning& warning) {
  return "uvred: " + std::string(settings) + ": warning: " + warningText(warning) + "\n";
}

std::string linearAxisWarningLine() {
  return "uvred: warning: --axis log: a particle file holds a dose of 0 or below, which a "
         "logarithmic axis cannot show: the histogram is drawn on a linear axis\n";
}

std::string progressText(int32_t run, int32_t runs, std::string_view settings, int64_t bytesRead,
                         int64_t size) {
  std::string text = "[" + std::to_string(run) + "/" + std::to_string(runs) + "] ";
  // A long name keeps its end: of 50 bytes the last 37 stay, which with the dots makes 40.
  if (settings.size() > longestShownName)
    text.append("...").append(settings.substr(settings.size() - (longestShownName - 3)));
  else
    text.append(settings);
  static const char* const units[] = {"bytes", "kB", "MB", "GB"};
  // A negative size means the total is unknown. A known size fixes the unit for the whole read,
  // whereas otherwise it grows with the bytes read.
  const int64_t scale = size >= 0 ? size : bytesRead;
  int unit = 0;
  int64_t divisor = 1;
  // Moves up a unit while the number would have five digits or more, stopping at GB: 9,999,999
  // shows as 9999 kB, 25,000,000 as 25 MB.
  while (unit < 3 && scale / divisor >= 10000) {
    ++unit;
    divisor *= 1000;
  }
  text += "  " + std::to_string(bytesRead / divisor);
  if (size >= 0) text += " of " + std::to_string(size / divisor);
  text += std::string(" ") + units[unit];
  // An empty file shows its size but no percentage, which would divide by zero.
  if (size > 0) {
    // The division rounds down, so 999 of 1000 bytes is 99% and 100% appears only once the size is
    // reached; reading past it stays at 100.
    const int64_t percent = bytesRead >= size ? 100 : bytesRead * 100 / size;
    text += " (" + std::to_string(percent) + "%)";
  }
  return text;
}
