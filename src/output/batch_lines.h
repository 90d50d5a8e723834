// The lines a batch writes besides the reports: one line per settings file
// on standard output, the warnings of a run and the progress
// line on standard error. Each line ends in LF alone, as a script reading
// them expects; the dialogue's CR LF lines are console_lines.h. Reals are
// shown as the report rounds them, to five significant digits from the
// exact float, without the trailing zeros.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/warning.h"
#include "output/red_figures.h"

// "ms2.txt: 20 realizations of 2480 to 2510 particles: RED 13.605 mJ/cm^2
// +- 0.42116 (95%)"; one realization: "... 1 realization of 300 particles:
// RED 13.919 mJ/cm^2". The unit is the model's (redUnit).
std::string runLine(std::string_view settings, const RedFigures& figures, ModelCode modelCode);

// "ms2.txt: failed: file not found"; the diagnostic says why.
std::string failedRunLine(std::string_view settings, std::string_view kind);

// "uvred: ms2.txt: warning: <path>: line 7: ...": a warning of a run (a
// suspicious split, a file's reading, its settings), its settings file named.
std::string batchWarningLine(std::string_view settings, const Warning& warning);

// "uvred: warning: <path>: line 7: ...": a warning of no run's, the
// dialogue's (on standard error alone, where its console's bytes stay as
// they are) or a study's of its organisms.
std::string namelessWarningLine(const Warning& warning);

// The warning of a logarithmic axis asked for (--axis log) where a particle
// file holds a dose of 0 or below.
std::string linearAxisWarningLine();

// "[2/5] ms2.txt  312 of 1024 MB (30%)": the run in hand of the runs, its
// settings file (a long name keeps its end), the bytes of its particle
// file read so far and the file's size, in the unit that shows the size in
// 10 to 9999 of it (bytes, kB, MB, GB; 10^3 apart, decimal as disks count).
// A size below 0 is unknown: "[2/5] ms2.txt  312 MB". No line end.
std::string progressText(int32_t run, int32_t runs, std::string_view settings, int64_t bytesRead,
                         int64_t size);
