// Complete runs, compared byte for byte: the console, the report file and
// the exit status, under both dose-response models. The expected figures
// were worked out independently of the program, from the formulas and the
// single-precision rounding points.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

// Both figures arrive already laid out in their 12-character fields, so the caller's padding is
// part of what is compared. The block closes with an empty line.
std::string result(const std::string& l, const std::string& red) {
  return "Log_Inactivation(No/N) = " + l + "\r\nRED = " + red + "\r\n\r\n";
}
std::string line(const std::string& text) { return text + "\r\n"; }

const std::string header = line("Realization, Particles, log_Inactivation(log(No/N)), RED");
const std::string dashes = line(std::string(59, '-'));

// Every figure is passed as text with its padding, so the comparison covers field widths as well
// as values. The unit is attached to the mean alone.
std::string summary(const std::string& count, const std::string& t, const std::string& mean,
                    const std::string& unit, const std::string& sd, const std::string& se,
                    const std::string& halfWidth) {
  return dashes + line("Number of realizations = " + count) + line("t-value = " + t) +
         line("Mean RED = " + mean + " " + unit) + line("Standard Deviation of RED = " + sd) +
         line("Standard Error of RED = " + se) +
         line("95% confidence interval (plus/minus) = " + halfWidth);
}

// One case: the settings and particle text that go into the folder, and the exact bytes and status
// expected back. A case that stops early expects its report only up to the last line written
// before the stop.
struct WholeRun {
  const char* name;
  Settings settings;
  std::string particles;
  std::string console;  // after the explanation
  std::string report;
  std::string error;
  int status;
};

// Test names in listings show the case, not its bytes.
void PrintTo(const WholeRun& c, std::ostream* os) { *os << c.name; }

// The coefficients stay text, so a case decides their exact spelling, such as 2.0 rather than 2.
// Settings not named here keep their defaults.
Settings model(const char* code, const char* a, const char* b) {
  Settings settings;
  settings.modelCode = code;
  settings.coefficientA = a;
  settings.coefficientB = b;
  return settings;
}

class Runs : public ::testing::TestWithParam<WholeRun> {};

// Each case runs in a folder of its own, so no report from another case can be read by mistake. No
// case sets a report name, hence the fixed red.txt. The console input is the settings file's name
// followed by an empty line.
TEST_P(Runs, ConsoleReportAndStatus) {
  const WholeRun& c = GetParam();
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile(c.settings));
  writeFile(folder.file("output.dpm"), c.particles);
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  EXPECT_EQ(run.out, explanationLines() + c.console);
  EXPECT_EQ(readFile(folder.file("red.txt")), c.report);
  EXPECT_EQ(run.err, c.error);
  EXPECT_EQ(run.status, c.status);
}

// Expected on the error stream, with status 3, by the two cases whose square root has no real
// result. Its lines end in a bare newline, unlike the console and report lines.
const std::string sqrtDomain = "\nrun-time error M6201: MATH\n- sqrt: DOMAIN error\n";

// In the first case a dose of 200 J/m^2 is 20 mJ/cm^2, and 2L + 0.5L^2 = 20 gives L = 4.6332. The
// linear pair has REDs 100 and 300: mean 200, deviation 141.42, error 100, half-width 12.706 * 100
// = 1270.6. With slope -1 and dose 40, 10^40 exceeds single precision, hence the infinities. With
// slope 0, RED is 0/0, and the NaN reaches the square root of the statistics. With coefficients 1
// and -1, the second dose gives the discriminant 1 - 4 = -3, so only the first realization is
// reported.
INSTANTIATE_TEST_SUITE_P(
    Models, Runs,
    ::testing::Values(
        WholeRun{"OneRealizationQuadratic", model("1", "2", "0.5"),
                 uniformRealizations({{10, "2.0e+02"}}),
                 pair(1, 10) + result("  4.6332E+00", "  2.0000E+01") + closingLines,
                 header + line("    1,     10,   4.6332E+00,   2.0000E+01"), "", 0},
        WholeRun{"TwoRealizationsLinear", model("2", "0", "0.01"),
                 uniformRealizations({{3, "100"}, {2, "300"}}),
                 " \r\n" + pair(1, 3) + pair(2, 2) + result("  1.0000E+00", "  1.0000E+02") +
                     result("  3.0000E+00", "  3.0000E+02") + closingLines,
                 header + line("    1,      3,   1.0000E+00,   1.0000E+02") +
                     line("    2,      2,   3.0000E+00,   3.0000E+02") +
                     summary("    2", "12.706", "  2.0000E+02", "J/m^2", "  1.4142E+02",
                             "  1.0000E+02", "  1.2706E+03"),
                 "", 0},
        WholeRun{"ThreeRealizationsQuadratic", model("1", "18.5", "2.0"),
                 uniformRealizations({{4, "200"}, {4, "400"}, {4, "600"}}),
                 " \r\n" + pair(1, 4) + " \r\n" + pair(2, 4) + pair(3, 4) +
                     result("  9.7773E-01", "  2.0000E+01") +
                     result("  1.8086E+00", "  4.0000E+01") +
                     result("  2.5437E+00", "  6.0000E+01") + closingLines,
                 header + line("    1,      4,   9.7773E-01,   2.0000E+01") +
                     line("    2,      4,   1.8086E+00,   4.0000E+01") +
                     line("    3,      4,   2.5437E+00,   6.0000E+01") +
                     summary("    3", " 4.303", "  4.0000E+01", "mJ/cm^2", "  2.0000E+01",
                             "  1.1547E+01", "  4.9687E+01"),
                 "", 0},
        WholeRun{"InfiniteRedFillsItsField", model("2", "0", "-1"),
                 uniformRealizations({{1, "40"}}),
                 pair(1, 1) + result(" -Infinity  ", " Infinity   ") + closingLines,
                 header + line("    1,      1,  -Infinity  ,  Infinity   "), "", 0},
        WholeRun{"LinearWithoutSlopeStopsAtTheStatistics", model("2", "0", "0"),
                 uniformRealizations({{2, "100"}, {2, "100"}}),
                 " \r\n" + pair(1, 2) + pair(2, 2) + result("  0.0000E+00", " NaN        ") +
                     result("  0.0000E+00", " NaN        "),
                 header + line("    1,      2,   0.0000E+00,  NaN        ") +
                     line("    2,      2,   0.0000E+00,  NaN        "),
                 sqrtDomain, 3},
        WholeRun{"NegativeDiscriminantStopsAtItsRealization", model("1", "1", "-1"),
                 uniformRealizations({{2, "1"}, {2, "10"}}),
                 " \r\n" + pair(1, 2) + pair(2, 2) + result("  1.1270E-01", "  1.0000E-01"),
                 header + line("    1,      2,   1.1270E-01,   1.0000E-01"), sqrtDomain, 3}),
    [](const auto& info) { return info.param.name; });

TEST(Runs, HundredAndThirtyRealizationsUseTheExactStudentT) {
  TemporaryFolder folder;
  std::vector<std::pair<int, std::string>> sizes;
  std::string console, results, report = header;
  // The console shows all the pairs before the first result, so the two texts are gathered apart
  // and joined at the end. A line with a single space precedes every pair but the last.
  for (int r = 1; r <= 130; ++r) {
    const int dose = 100 + r;  // RED = dose and L = dose / 100 under this model
    sizes.emplace_back(2, std::to_string(dose));
    console += (r < 130 ? " \r\n" : "") + pair(r, 2);
    // A %12.4E field takes 12 characters here, and a whole row 41, so the buffers hold them with
    // their terminators.
    char l[16], red[16], row[64];
    std::snprintf(l, sizeof l, "%12.4E", dose / 100.0);
    std::snprintf(red, sizeof red, "%12.4E", static_cast<double>(dose));
    std::snprintf(row, sizeof row, "%5d,      2, %s, %s", r, l, red);
    report += line(row);
    results += result(l, red);
  }
  Settings settings = model("2", "0", "0.01");
  // The capacity has to cover all 130 realizations of the particle file.
  settings.realizationCapacity = "130";
  writeFile(folder.file("run.txt"), settingsFile(settings));
  writeFile(folder.file("output.dpm"), uniformRealizations(sizes));
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  EXPECT_EQ(run.out, explanationLines() + console + results + closingLines);
  // The doses 101 to 230 have mean 165.5 and deviation sqrt(130 * 131 / 12) = 37.672; dividing by
  // sqrt(130) gives 3.3040. The half-width uses the unrounded t for 129 degrees of freedom, about
  // 1.9785, giving 6.5371; the printed 1.979 would give 6.5387.
  EXPECT_EQ(readFile(folder.file("red.txt")),
            report + summary("  130", " 1.979", "  1.6550E+02", "J/m^2", "  3.7672E+01",
                             "  3.3040E+00", "  6.5371E+00"));
  EXPECT_EQ(run.status, 0);
}

}  // namespace
