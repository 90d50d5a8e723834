// Small input files for end-to-end runs (settings files and particle files
// written the way users and the solver write them) and the pieces of the
// console and of the diagnostics that runs are compared with.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "run_uvred.h"

struct Settings {
  std::string particleFile = "output.dpm";
  std::string particleCapacity = "100";
  std::string realizationCapacity = "10";
  std::string modelCode = "2";
  std::string coefficientA = "0";
  std::string coefficientB = "0.01";
  std::string reportFile = "red.txt";
};

// The seven settings one to a line, each followed by a remark.
inline std::string settingsFile(const Settings& s) {
  return s.particleFile + "   particle file\n" + s.particleCapacity + "   particle capacity\n" +
         s.realizationCapacity + "   realization capacity\n" + s.modelCode + "   model\n" +
         s.coefficientA + "   coefficient A\n" + s.coefficientB + "   coefficient B\n" +
         s.reportFile + "   report file\n";
}

inline const std::string particleHeader =
    "(sample output.dpm written by the solver)\n"
    "(x y z u v w diameter t mass n-in-parcel time flow-time dose name)\n";

// One record line: the lead, the position, ten further numbers, the dose
// directly followed by ")", and the name.
inline std::string record(const std::string& position, const std::string& dose,
                          const std::string& name = "injection-0:1)") {
  return "((" + position + " 1.5e-01 -2.0e-02 3.0e-03 1.0e-06 3.0e+02 5.2e-16 1.0e+00 2.5e+00 " +
         "0.0e+00 1.0e+00 " + dose + ") " + name + "\n";
}

inline const std::string reference = "1.0e-01 2.0e-01 3.0e-01";

// Realizations of uniform doses: each realization's first record at the
// reference position, the others beside it.
inline std::string uniformRealizations(const std::vector<std::pair<int, std::string>>& sizes) {
  std::string text = particleHeader;
  for (const auto& [particles, dose] : sizes)
    for (int p = 0; p < particles; ++p)
      text += record(p == 0 ? reference : "1.1e-01 2.0e-01 " + std::to_string(p) + ".5e-01", dose);
  return text;
}

// A folder with one run that succeeds: good.txt holds the default settings,
// output.dpm two realizations (three particles at 100 J/m^2, two at 300);
// the report goes to red.txt.
struct GoodRunFolder : TemporaryFolder {
  GoodRunFolder() {
    writeFile(file("good.txt"), settingsFile({}));
    writeFile(file("output.dpm"), uniformRealizations({{3, "100"}, {2, "300"}}));
  }
};

// The console's progress line pair for a realization.
inline std::string pair(int realization, int count) {
  char text[80];
  std::snprintf(text, sizeof text, "Realization: %5d\r\nNo._Particles: %7d\r\n", realization,
                count);
  return text;
}

// A diagnostic as the program under test writes it to standard error, with
// the path as it names it (shownPath).
inline std::string diagnostic(const std::string& kind, const std::string& path,
                              const std::string& reason) {
  return "uvred: " + kind + ": " + shownPath(path) + (reason.empty() ? "" : ": " + reason) + "\n";
}

// The dialogue's warning of a file, on standard error: "uvred: warning:
// <path>: <what>" (what begins with "line N: " where there is a line).
inline std::string warningLine(const std::string& path, const std::string& what) {
  return "uvred: warning: " + shownPath(path) + ": " + what + "\n";
}

// The same in a batch, which names the run's settings file first.
inline std::string runWarningLine(const std::string& settings, const std::string& path,
                                  const std::string& what) {
  return "uvred: " + settings + ": warning: " + shownPath(path) + ": " + what + "\n";
}

// A diagnostic of a batch's run, which names the run's settings file (as
// given on the command line) first.
inline std::string runDiagnostic(const std::string& settings, const std::string& kind,
                                 const std::string& path, const std::string& reason) {
  return "uvred: " + settings + ": " + diagnostic(kind, path, reason).substr(7);
}

// The math stop of a batch's run: the dialogue's three fixed lines and the
// line that names the run.
inline std::string runMathStop(const std::string& settings, const std::string& fixedLines) {
  return fixedLines + "uvred: " + settings + ": stopped by the math error above\n";
}

// The exit status that docs/failures.md gives for a failure of this kind.
inline int statusOfKind(const std::string& kind) {
  if (kind == "end of file during a read" || kind == "end of line during a read" ||
      kind == "value syntax error" || kind == "value conversion error" || kind == "invalid setting")
    return 1;
  if (kind == "math error") return 3;
  if (kind == "read failure" || kind == "write failure") return 4;
  if (kind == "out of memory" || kind == "table too large" || kind == "table too small") return 5;
  return 2;  // the kinds of a file that cannot be opened
}

// The message line of a particle file that cannot be opened.
inline const std::string notFoundLine = " Could not find output.dpm file\r\n";

inline const std::string waitMessage = "Press \"Enter\" to continue\n";
inline const std::string closingLines = " Reached end of file.\r\n" + waitMessage;
