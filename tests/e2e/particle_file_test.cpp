// Reading the particle file into realizations, seen from the console. The
// model code 3 stops every run at the first realization's evaluation, right
// after the reader's last line, so each case shows the reader's whole output.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>

#include "fixtures.h"
#include "run_uvred.h"

namespace {

// Runs the program on small particle files in a temporary folder and checks its console, standard
// error, exit status and report. A ParticleCase carries the file's bytes and the texts expected
// from them; the parameterized test writes settings, particles and an earlier report, runs the
// dialogue and compares. The expected console is put together from one piece per realization: the
// last has a plain pair(), while closed() puts a line holding one blank before the pair of a
// realization that another follows. What red.txt holds afterwards tells whether the run got past
// the reader. A separate test covers records that lack the dose and fail at the first of them.
std::string closed(int realization, int count) { return " \r\n" + pair(realization, count); }

// The leading newline is part of the expected output and also a mark: the test looks at an error's
// first character to tell these run-time texts from the "kind|reason" form.
const std::string sing = "\nrun-time error M6202: MATH\n- log10: SING error\n";
// Expected where the first realization has no particles, as in a file of two header lines and
// nothing else.
const std::string domain = "\nrun-time error M6201: MATH\n- log10: DOMAIN error\n";

// A position that differs from the reference, so a record with it joins the open realization
// instead of starting the next one.
const std::string other = "1.1e-01 2.0e-01 3.0e-01";
// The third record repeats the position of the first, 0.10 0.20 0.30, and so starts realization 2:
// the four records are expected as two realizations of two particles.
const std::string fourRecords =
    "(particle sample file, first header line)\n(second header line)\n"
    "((0.10 0.20 0.30 0.0 0.0 1.5 1e-5 300.0 1e-9 1e-9 1.0 0.0 0.00 41.5) p:0)\n"
    "((0.11 0.19 0.34 0.0 0.0 1.5 1e-5 300.0 1e-9 1e-9 1.0 0.0 0.31 38.8) p:1)\n"
    "((0.10 0.20 0.30 0.0 0.0 1.5 1e-5 300.0 1e-9 1e-9 1.0 0.0 0.00 40.1) p:2)\n"
    "((0.14 0.22 0.31 0.0 0.0 1.5 1e-5 300.0 1e-9 1e-9 1.0 0.0 0.27 42.9) p:3)\n";

std::string crlf(std::string text) {
  // After the insertion the newline stands at at + 1, so the search goes on at at + 2; a smaller
  // step would find the same newline again and never end. In "a\nb" the newline is found at 1,
  // moves to 2, and the next search starts at 3.
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
    text.insert(at, "\r");
  return text;
}

// An aggregate filled by position: the last three members may be left out, but a case that expects
// a warning has to spell out both capacities first.
struct ParticleCase {
  // Becomes part of the GoogleTest test name, so it must be unique in the suite and made of
  // letters and digits.
  const char* name;
  std::string particles;
  // Empty when a record or header cannot be read, even if good records came before it. When a
  // table is too small, all realizations are still listed before the error.
  std::string console;  // after the explanation
  std::string error;    // "" for the SING stop; else "kind|reason" on output.dpm
  // A realization that another follows needs one slot more than its particles: realizations of 3,
  // 2 and 3 particles need 4, while a single one of 2 needs just 2.
  std::string particleCapacity = "100";
  // A negative capacity is reported as 0, as the case with -5 expects.
  std::string realizationCapacity = "10";
  std::string warning = "";  // on output.dpm, before the error
};

// Test names in listings show the case, not its bytes.
void PrintTo(const ParticleCase& c, std::ostream* os) { *os << c.name; }

class ParticleFile : public ::testing::TestWithParam<ParticleCase> {};

TEST_P(ParticleFile, ReadsIntoRealizations) {
  const ParticleCase& c = GetParam();
  TemporaryFolder folder;
  // The settings left at their defaults name output.dpm and red.txt, so the files written below
  // must carry these names.
  Settings settings;
  settings.modelCode = "3";
  settings.particleCapacity = c.particleCapacity;
  settings.realizationCapacity = c.realizationCapacity;
  writeFile(folder.file("run.txt"), settingsFile(settings));
  writeFile(folder.file("output.dpm"), c.particles);
  // Known content from before the run, so that a report left alone can be told from one that was
  // begun.
  writeFile(folder.file("red.txt"), "earlier report\r\n");
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  EXPECT_EQ(run.out, explanationLines() + c.console);
  const std::string header = "Realization, Particles, log_Inactivation(log(No/N)), RED\r\n";
  const std::string warned =
      c.warning.empty() ? "" : warningLine(folder.file("output.dpm"), c.warning);
  // Both run-time stops come after the reading, when the report has been started: it holds its
  // header and no realization line. Any other error ends the run with the earlier report still in
  // place.
  if (c.error.empty() || c.error[0] == '\n') {
    EXPECT_EQ(run.err, warned + (c.error.empty() ? sing : c.error));
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(readFile(folder.file("red.txt")), header);
  } else {
    // The first bar separates kind from reason, so a kind can hold no bar. Without one, npos + 1
    // wraps to 0 and the whole text would serve as both.
    const std::size_t bar = c.error.find('|');
    EXPECT_EQ(run.err, warned + diagnostic(c.error.substr(0, bar), folder.file("output.dpm"),
                                           c.error.substr(bar + 1)));
    EXPECT_EQ(run.status, statusOfKind(c.error.substr(0, bar)));
    EXPECT_EQ(readFile(folder.file("red.txt")), "earlier report\r\n");
  }
}

const std::string h = particleHeader;
// The line number in front of it counts the header lines that were read: 0 for an empty file, 1
// for a single line.
const std::string endedInHeader = "the file ended before its two header lines were read";
// The column in front of it is where the line ended: 1 for an empty line, with or without a
// carriage return, and 2 after a single character.
const std::string shortLine = "a data line needs at least two characters";

// A new realization starts where the first record's position returns, compared as single-precision
// values: 0.1 and 1.0E-01 are equal, 0.10000001 is the next float and is not. The first two
// characters of a record's line are dropped whatever they are, so "10.5" is read as .5, equals the
// 0.5 before it and starts realization 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleFile,
    ::testing::Values(
        ParticleCase{"FourRecordExample", fourRecords, closed(1, 2) + pair(2, 2), ""},
        ParticleCase{"SameFileWithCrLf", crlf(fourRecords), closed(1, 2) + pair(2, 2), ""},
        ParticleCase{"HeaderOnly", h, pair(1, 0), domain},
        ParticleCase{"OneHeaderLine", "(only header)\n", "",
                     "end of file during a read|line 1: " + endedInHeader},
        ParticleCase{"EmptyFile", "", "", "end of file during a read|line 0: " + endedInHeader},
        ParticleCase{"EmptyLineBetweenRecords",
                     h + record(reference, "1") + "\n" + record(other, "2"), "",
                     "end of line during a read|line 4, column 1: " + shortLine},
        ParticleCase{"EmptyLineAfterLastRecord", h + record(reference, "1") + "\r\n", "",
                     "end of line during a read|line 4, column 1: " + shortLine},
        ParticleCase{"OneCharacterLine", h + record(reference, "1") + "(\n", "",
                     "end of line during a read|line 4, column 2: " + shortLine},
        ParticleCase{"TwoCharacterLineTakesTheNextLine",
                     h + record(reference, "1") + "((\n" + record(other, "2").substr(2) +
                         record(reference, "3"),
                     closed(1, 2) + pair(2, 1), ""},
        ParticleCase{"RecordEndingAfterItsDoseTakesTextsFromNextLine",
                     h + record(reference, "1") + "((" + other + " 0 0 0 0 0 0 0 0 0 0 2\n" +
                         record(reference, "3") + record(reference, "4"),
                     closed(1, 2) + pair(2, 1), "", "100", "10",
                     "line 4: the record on this line ends before its two texts and takes them "
                     "from the next line, whose own record is not read: 1 record is read as "
                     "another record's texts; --dose reads the file as one record a line"},
        ParticleCase{
            "RecordWithoutTextsAtTheEnd",
            h + record(reference, "1") + "((" + other + " 0 0 0 0 0 0 0 0 0 0 2\n", "",
            "end of file during a read|line 4: the file ended before all 16 values were read"},
        ParticleCase{"LineStartingWithANumberLosesTwoCharacters",
                     h + "((0.5 2.0e-01 3.0e-01 0 0 0 0 0 0 0 0 0 0 1) a b\n" +
                         "10.5 2.0e-01 3.0e-01 0 0 0 0 0 0 0 0 0 0 2) a b\n",
                     closed(1, 1) + pair(2, 1), ""},
        ParticleCase{"FinalLineWithoutLineEnd",
                     h + record(reference, "1") + record(other, "2") +
                         record(reference, "3").substr(0, record(reference, "3").size() - 1),
                     closed(1, 2) + pair(2, 1), ""},
        ParticleCase{"CtrlZLineEndsTheFile",
                     h + record(reference, "1") + record(other, "2") + "\x1a\r\n" + "garbage\n\n",
                     pair(1, 2), "", "100", "10",
                     "line 5: the line 0x1A ends the file here, as it always does, and the 9 "
                     "bytes after it are not read"},
        ParticleCase{"PositionsEqualAsSinglePrecisionValues",
                     h + record("0.1 0.0 2.5", "1") + record("1.0E-01 -0.0 2.50", "2") +
                         record("0.10 0 25e-1", "3") + record("0.10000001 0 2.5", "4") +
                         record("0.1 0.0 2.5", "5"),
                     closed(1, 1) + closed(2, 1) + closed(3, 2) + pair(4, 1), ""},
        // 9.67498269e-11 lies just below the midpoint between the floats
        // 9.674982e-11 and 9.674983e-11 (shortest forms), and its nearest
        // double is that midpoint: rounding through the double would give
        // the upper float on 9 digits and the lower one on 22.
        ParticleCase{"ReferenceNextToAFloatMidpointIsTheNearestFloatWhateverItsDigits",
                     h + record("9.67498269e-11 2.0e-01 3.0e-01", "1") +
                         record("9.674983e-11 2.0e-01 3.0e-01", "2") +
                         record("9.674982690000000000000e-11 2.0e-01 3.0e-01", "3") +
                         record("9.674982e-11 2.0e-01 3.0e-01", "4"),
                     closed(1, 2) + closed(2, 1) + pair(3, 1), ""},
        ParticleCase{"MalformedRecordLeavesTheReportAsItWas",
                     h + record(reference, "1") + record(other, "1.5x"), "",
                     "value syntax error|line 4, column 108: \"1.5x\" is not a number"},
        ParticleCase{"CapacitiesExactlyLargeEnough",
                     uniformRealizations({{3, "1"}, {2, "1"}, {3, "1"}}),
                     closed(1, 3) + closed(2, 2) + pair(3, 3), "", "4", "3"},
        ParticleCase{"OneSlotTooFew", uniformRealizations({{3, "1"}, {2, "1"}, {3, "1"}}),
                     closed(1, 3) + closed(2, 2) + pair(3, 3),
                     "table too small|the particle capacity 3 is too small: this file needs 4", "3",
                     "3"},
        ParticleCase{"OneRealizationTooFew", uniformRealizations({{3, "1"}, {2, "1"}, {3, "1"}}),
                     closed(1, 3) + closed(2, 2) + pair(3, 3),
                     "table too small|the realization capacity 2 is too small: this file needs 3",
                     "4", "2"},
        ParticleCase{"NoTablesAtAll", uniformRealizations({{2, "1"}}), pair(1, 2),
                     "table too small|the particle capacity 0 is too small: this file needs 2; "
                     "the realization capacity 0 is too small: this file needs 1",
                     "0", "-5"}),
    [](const auto& info) { return info.param.name; });

// The solver writes the dose only when asked to: without it a record holds
// 13 numbers, and the parenthesis that closes them stands where the dose is
// read. The diagnostic points there.
TEST(ParticleFileWithoutDoses, NamesThePlaceOfTheMissingDose) {
  TemporaryFolder folder;
  writeFile(folder.file("run.txt"), settingsFile({}));
  // These are 172 characters with the opening "((", so the parenthesis added after them stands in
  // column 173, the one the diagnostic names. Changing a number's length moves that column.
  const std::string numbers =
      "((-4.287562e-01 -2.895603e-02 9.044985e-02 1.232336e+00 3.989954e-02 6.679440e-03 "
      "9.603135e-07 "
      "2.982314e+02 4.628660e-16 4.628660e-16 1.000000e+00 3.649367e-02 3.649367e-02";
  // The second header line names 13 number columns and then the name; the advice in the expected
  // message rests on that count.
  writeFile(folder.file("output.dpm"),
            "(sample-file written by the solver)\n"
            "(x y z u v w diameter t mass-flow mass frequency time flow-time name)\n" +
                numbers + ") injection_usta:0)\n" + numbers + ") injection_usta:1)\n");
  writeFile(folder.file("red.txt"), "earlier report\r\n");
  const RunResult run = runUvred(folder.path, "run.txt\n\n");
  // Reading stops at the first record, so no realization is listed.
  EXPECT_EQ(run.out, explanationLines());
  // The header names the 13 numbers: the diagnostic says what to do.
  EXPECT_EQ(run.err, diagnostic("value syntax error", folder.file("output.dpm"),
                                "line 3, column 173: \")\" is not a number; the header names "
                                "13 columns, while the default reading takes a 14th number as "
                                "the dose: name the dose column with --dose (uvred --columns "
                                "FILE lists the columns)"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(readFile(folder.file("red.txt")), "earlier report\r\n");
}

}  // namespace
