// Particle files as the solver writes them, for the tests of reading them on
// several threads: two header lines, then realizations of the given sizes,
// each opened by a record at the reference position, every record on its own
// line with its numbers in one of three styles (7 digits and blanks, 9 and 5
// digits with E and tabs, 4 to 6 digits). The values come from a fixed
// linear congruential sequence, so a file is the same on every run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline const std::string solverReference = "-4.750000e-01 0.000000e+00 0.000000e+00";

struct SolverLines {
  std::vector<std::string> lines;  // without line ends: two header lines, then the records
  std::string text(bool crlf) const {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + (crlf ? "\r\n" : "\n");
    return bytes;
  }
};

inline SolverLines solverLines(const std::vector<int>& sizes, uint32_t seed = 1) {
  uint64_t state = seed;
  const auto next = [&state] {  // uniform in [0, 1)
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(state >> 11) * 0x1.0p-53;
  };
  SolverLines file;
  file.lines = {
      "(particle sample file \"reactor-outlet\")",
      "(x y z u v w diameter t parcel-mass mass n-in-parcel flow-time time uv-dose name)"};
  for (int size : sizes) {
    for (int index = 0; index < size; ++index) {
      const int style = index == 0 ? 0 : static_cast<int>(next() * 3);
      const char* format = style == 0 ? "%.6e" : style == 1 ? "%.8E" : "%.5e";
      const char separator = style == 1 ? '\t' : ' ';
      std::string line = "((";
      char number[48];
      for (int i = 0; i < 14; ++i) {
        if (i == 0 && index == 0) {
          line += solverReference;
          i = 2;
          continue;
        }
        if (i > 0) line += separator;
        // Positions inside the reactor, never at the inlet point; then
        // velocities, sizes, masses, times and a dose of a few hundred J/m^2.
        const double value = i == 0    ? -0.47 + 0.95 * next()
                             : i < 3   ? 0.24 * next() - 0.12
                             : i == 13 ? 40.0 + 400.0 * next()
                                       : (next() - 0.3) * (i % 4 == 0 ? 1e-6 : 3.0);
        std::snprintf(number, sizeof number, i == 13 || i < 3 ? format : "%.4e", value);
        line += number;
      }
      line += ") injection-" + std::to_string(style) + ":" + std::to_string(index) + ")";
      file.lines.push_back(line);
    }
  }
  return file;
}
