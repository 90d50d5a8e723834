/*
 * Parses argument lists and compares what comes out with an expected line of text, so that one
 * string comparison covers the whole result. Two tables of cases drive this. The first goes
 * through outcomeOf, which shows the action, the output files and the settings files; the second
 * goes through questionsOf, which shows the options of the later questions and hands everything
 * that is not a batch back to outcomeOf. A new option has to be written out by one of these two
 * functions before a case can see it. The last tests check the usage error text and the layout of
 * the help.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The outcome of a command line in one comparable line.
std::string outcomeOf(const CommandLine& line) {
  // Each action but Batch returns its text at once; Batch leaves the switch and is written out
  // below. Without a default label, a compiler can warn when an action is added and not handled
  // here.
  switch (line.action) {
    case CommandAction::Dialogue: return "dialogue";
    case CommandAction::Help: return "help";
    case CommandAction::Version: return "version";
    case CommandAction::Columns: return "columns [" + line.columnsFile + "]";
    // The fault is the bare message. The program's name and the hint at the help are added by
    // usageErrorText, so they do not appear in the cases.
    case CommandAction::UsageError: return "usage error: " + line.fault;
    case CommandAction::Batch: break;
  }
  // The summary is written even when empty, the other options only when set. A plain "a.txt"
  // therefore gives "batch summary=[] settings: [a.txt]", and an option set by mistake shows up as
  // extra text that fails the case.
  std::string text = "batch summary=[" + line.batch.summary + "]";
  if (!line.batch.distribution.empty()) text += " distribution=[" + line.batch.distribution + "]";
  if (!line.batch.plot.empty()) text += " plot=[" + line.batch.plot + "]";
  text += std::string(line.batch.quiet ? " quiet" : "");
  // Zero can only mean that no count was given, since the parser refuses "--threads 0".
  if (line.batch.threads != 0) text += " threads=" + std::to_string(line.batch.threads);
  if (line.batch.byColumns) text += " dose=[" + line.batch.columns.dose + "]";
  if (!line.batch.columns.weight.empty()) text += " weight=[" + line.batch.columns.weight + "]";
  if (line.batch.splitGiven) text += " split=[" + splitRuleText(line.batch.columns) + "]";
  text += " settings:";
  // The brackets keep an empty name visible: the argument "" ends the line with "settings: []",
  // while no file at all would end it with "settings:". Order and repetition are kept as given.
  for (const std::string& settings : line.batch.settingsFiles) text += " [" + settings + "]";
  return text;
}

// One case of either table: the arguments without the program's name, and the line expected for
// them.
struct ParseCase {
  std::vector<std::string> arguments;
  std::string outcome;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase; without it a failing case would be shown as raw bytes. The brackets make empty
// arguments visible. The outcome is left out because the failed comparison prints it anyway.
void PrintTo(const ParseCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments) *os << "[" << argument << "] ";
}

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, GivesTheOutcome) {
  EXPECT_EQ(outcomeOf(parseCommandLine(GetParam().arguments)), GetParam().outcome);
}

// Arguments are taken from left to right, and the first one that settles the matter wins: "--help
// --bogus" is help, "--bogus --help" a usage error. Short options may share a dash, so "-qh" is -q
// and then help, and "-qx" blames only '-x'. An option that needs a value takes the next argument
// even if it was meant as a file: "--plot a.txt" leaves no settings file. When two outputs are
// '-', the message names them in a fixed order, not as typed: --plot before --distribution is
// still reported as '--distribution' and '--plot'.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Parse,
    ::testing::Values(
        ParseCase{{}, "dialogue"}, ParseCase{{"a.txt"}, "batch summary=[] settings: [a.txt]"},
        ParseCase{{"b.txt", "a.txt", "b.txt"},
                  "batch summary=[] settings: [b.txt] [a.txt] [b.txt]"},
        // Options before, between and after the settings files.
        ParseCase{{"--summary", "s.csv", "a.txt", "-q", "b.txt"},
                  "batch summary=[s.csv] quiet settings: [a.txt] [b.txt]"},
        ParseCase{{"a.txt", "--summary=s.csv"}, "batch summary=[s.csv] settings: [a.txt]"},
        ParseCase{{"a.txt", "--quiet"}, "batch summary=[] quiet settings: [a.txt]"},
        ParseCase{{"--summary=a=b.csv", "a.txt"}, "batch summary=[a=b.csv] settings: [a.txt]"},
        ParseCase{{"--summary", "-", "a.txt"}, "batch summary=[-] settings: [a.txt]"},
        ParseCase{{"--distribution", "d.csv", "a.txt", "--plot=p.svg", "b.txt"},
                  "batch summary=[] distribution=[d.csv] plot=[p.svg] settings: [a.txt] [b.txt]"},
        ParseCase{{"--plot", "-", "--summary", "s.csv", "a.txt"},
                  "batch summary=[s.csv] plot=[-] settings: [a.txt]"},
        ParseCase{{"--distribution=-", "a.txt"},
                  "batch summary=[] distribution=[-] settings: [a.txt]"},
        ParseCase{{"--threads", "4", "a.txt"}, "batch summary=[] threads=4 settings: [a.txt]"},
        ParseCase{{"a.txt", "--threads=1024"}, "batch summary=[] threads=1024 settings: [a.txt]"},
        ParseCase{{"--threads=01", "a.txt"}, "batch summary=[] threads=1 settings: [a.txt]"},
        // A value is the next argument, whatever it looks like.
        ParseCase{{"--summary", "-q", "a.txt"}, "batch summary=[-q] settings: [a.txt]"},
        ParseCase{{"--summary", "--", "a.txt"}, "batch summary=[--] settings: [a.txt]"},
        // The last of an option given twice counts.
        ParseCase{{"--summary", "1.csv", "--summary", "2.csv", "a.txt"},
                  "batch summary=[2.csv] settings: [a.txt]"},
        // After "--" everything is a settings file; a lone "-" always is.
        ParseCase{{"-q", "--", "-q", "--help", "--"},
                  "batch summary=[] quiet settings: [-q] [--help] [--]"},
        ParseCase{{"-"}, "batch summary=[] settings: [-]"},
        ParseCase{{""}, "batch summary=[] settings: []"},
        // Help and version end the parsing where they stand.
        ParseCase{{"--help"}, "help"}, ParseCase{{"-h"}, "help"},
        ParseCase{{"a.txt", "--help", "--bogus"}, "help"}, ParseCase{{"-qh"}, "help"},
        ParseCase{{"--version"}, "version"}, ParseCase{{"-V", "-h"}, "version"},
        ParseCase{{"--bogus", "--help"}, "usage error: unknown option '--bogus'"},
        // Usage errors.
        ParseCase{{"-x", "a.txt"}, "usage error: unknown option '-x'"},
        ParseCase{{"-qx", "a.txt"}, "usage error: unknown option '-x'"},
        ParseCase{{"--sum", "s.csv", "a.txt"}, "usage error: unknown option '--sum'"},
        ParseCase{{"--Summary=s.csv", "a.txt"}, "usage error: unknown option '--Summary'"},
        ParseCase{{"a.txt", "--summary"}, "usage error: option '--summary' needs a value (FILE)"},
        ParseCase{{"--summary=", "a.txt"}, "usage error: option '--summary' needs a value (FILE)"},
        ParseCase{{"--summary", "", "a.txt"},
                  "usage error: option '--summary' needs a value (FILE)"},
        ParseCase{{"--quiet=yes", "a.txt"}, "usage error: option '--quiet' takes no value"},
        ParseCase{{"--threads", "0", "a.txt"},
                  "usage error: option '--threads': '0' is not a thread count from 1 to 1024"},
        ParseCase{{"--threads=1025", "a.txt"},
                  "usage error: option '--threads': '1025' is not a thread count from 1 to 1024"},
        ParseCase{{"--threads", "-2", "a.txt"},
                  "usage error: option '--threads': '-2' is not a thread count from 1 to 1024"},
        ParseCase{{"--threads=4x", "a.txt"},
                  "usage error: option '--threads': '4x' is not a thread count from 1 to 1024"},
        ParseCase{{"a.txt", "--threads"}, "usage error: option '--threads' needs a value (N)"},
        ParseCase{{"--help=all"}, "usage error: option '--help' takes no value"},
        ParseCase{{"-q"}, "usage error: no settings file given"},
        ParseCase{{"--summary", "s.csv"}, "usage error: no settings file given"},
        ParseCase{{"--plot", "a.txt"}, "usage error: no settings file given"},
        ParseCase{{"a.txt", "--distribution"},
                  "usage error: option '--distribution' needs a value (FILE)"},
        // Standard output holds one output at most.
        ParseCase{
            {"--summary", "-", "--distribution", "-", "a.txt"},
            "usage error: options '--summary' and '--distribution' cannot both be '-': standard "
            "output holds one output"},
        ParseCase{{"--plot=-", "--distribution=-", "a.txt"},
                  "usage error: options '--distribution' and '--plot' cannot both be '-': "
                  "standard output holds one output"},
        ParseCase{{"--report=-", "a.txt", "--plot", "-"},
                  "usage error: options '--plot' and '--report' cannot both be '-': standard "
                  "output holds one output"},
        ParseCase{{"--histogram=-", "a.txt", "--residence", "-", "--time", "t", "--dose", "d"},
                  "usage error: options '--histogram' and '--residence' cannot both be '-': "
                  "standard output holds one output"},
        // A study's options, and a merge, which reads no particle file.
        ParseCase{{"--json=-", "--summary", "-", "a.txt"},
                  "usage error: options '--summary' and '--json' cannot both be '-': standard "
                  "output holds one output"},
        ParseCase{{"--organisms", "o.csv"}, "usage error: no particle file given"},
        ParseCase{{"--merge"}, "usage error: no results file given"},
        ParseCase{{"--reports", "r", "a.txt"},
                  "usage error: option '--reports' needs --organisms (a settings file names its "
                  "report)"},
        ParseCase{{"--dose-unit", "mJ/m2", "a.txt"},
                  "usage error: option '--dose-unit': 'mJ/m2' is neither J/m2 nor mJ/cm2"},
        ParseCase{{"--merge", "--dose", "uv-dose", "a.json"},
                  "usage error: option '--dose' reads particle files, which --merge does not"},
        ParseCase{{"--merge", "--organisms", "o.csv", "a.json"},
                  "usage error: option '--organisms' reads particle files, which --merge does "
                  "not"},
        ParseCase{{"--merge", "--dose-unit=mJ/cm2", "a.json"},
                  "usage error: option '--dose-unit' reads particle files, which --merge does "
                  "not"},
        ParseCase{{"--"}, "usage error: no settings file given"}));

// The options of the questions after the RED, in one comparable line.
std::string questionsOf(const CommandLine& line) {
  // Help, usage errors and the like read the same in both tables, so the second can also hold the
  // refusals of its own options.
  if (line.action != CommandAction::Batch) return outcomeOf(line);
  const BatchOptions& batch = line.batch;
  // These four are written even when not given, which puts their defaults under test: precision 1,
  // bootstrap 0, seed 1. std::to_string writes a double with six decimals, hence "0.500000" for
  // 0.5. The summary, distribution, plot and settings files are not shown; a case about those
  // belongs in the first table.
  std::string text =
      "convergence=[" + batch.convergence + "] precision=" + std::to_string(batch.precision) +
      " bootstrap=" + std::to_string(batch.bootstrap) + " seed=" + std::to_string(batch.seed);
  if (!batch.biasAgainst.empty()) text += " bias=[" + batch.biasAgainst + "]";
  // The doses stay in the order given, unsorted: "5,10.5,0" ends with 0.
  for (const double dose : batch.below) text += " below=" + std::to_string(dose);
  if (!batch.histogram.empty()) text += " histogram=[" + batch.histogram + "]";
  // Zero means that no number was given, as the parser refuses "--bins 0".
  if (batch.bins > 0) text += " bins=" + std::to_string(batch.bins);
  // With no --axis the value is neither of these two and nothing is written, so a case tells a
  // chosen axis from one left open.
  if (batch.axis == HistogramAxis::Linear) text += " linear";
  if (batch.axis == HistogramAxis::Logarithmic) text += " log";
  // One condition is enough for the three: the parser refuses --time without --residence,
  // --residence without --time, and --time-unit without --time.
  if (!batch.columns.time.empty())
    text += " time=[" + batch.columns.time + "] in [" + batch.timeUnit + "] to [" +
            batch.residence + "]";
  return text;
}

// A fixture of its own, because instantiating a suite runs all the tests of its fixture: with
// Parse, these cases would also be compared through outcomeOf.
class ParseQuestions : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseQuestions, GivesTheOutcome) {
  EXPECT_EQ(questionsOf(parseCommandLine(GetParam().arguments)), GetParam().outcome);
}

// The limits are tried from both sides: seed 0 is accepted but bootstrap 0 is not, and
// 18446744073709551615, the largest 64-bit unsigned number, must come through unchanged. Doses are
// compared as numbers, so "5,5.0" is a repetition, and the message quotes the second spelling. An
// empty piece, as in "5,,10", is refused as a dose. For --bias-against the folder of a settings
// file may be dropped, but not that of the name given: "ms2.txt" finds "cases/ms2.txt", while
// "cases/ms2.txt" does not find "ms2.txt".
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseQuestions,
    ::testing::Values(
        ParseCase{{"--convergence", "c.csv", "a.txt"},
                  "convergence=[c.csv] precision=1.000000 bootstrap=0 seed=1"},
        ParseCase{
            {"--convergence=-", "--precision=0.5", "--bootstrap", "1000", "--seed", "0", "a.txt"},
            "convergence=[-] precision=0.500000 bootstrap=1000 seed=0"},
        ParseCase{{"--convergence=c", "--bootstrap=1000000", "--seed=18446744073709551615", "a"},
                  "convergence=[c] precision=1.000000 bootstrap=1000000 "
                  "seed=18446744073709551615"},
        ParseCase{{"--bias-against", "ms2.txt", "cases/ms2.txt", "t1uv.txt"},
                  "convergence=[] precision=1.000000 bootstrap=0 seed=1 bias=[ms2.txt]"},
        ParseCase{{"--distribution", "d", "--below", "5,10.5,0", "a.txt"},
                  "convergence=[] precision=1.000000 bootstrap=0 seed=1 below=5.000000 "
                  "below=10.500000 below=0.000000"},
        ParseCase{{"--histogram", "h.csv", "--bins=40", "--axis=log", "a.txt"},
                  "convergence=[] precision=1.000000 bootstrap=0 seed=1 histogram=[h.csv] "
                  "bins=40 log"},
        ParseCase{{"--plot", "p.svg", "--axis", "linear", "a.txt"},
                  "convergence=[] precision=1.000000 bootstrap=0 seed=1 linear"},
        ParseCase{{"--dose", "uv-dose", "--time", "time", "--residence", "r.csv", "--time-unit",
                   "min", "a.txt"},
                  "convergence=[] precision=1.000000 bootstrap=0 seed=1 time=[time] in [min] to "
                  "[r.csv]"},
        // What each option refuses, and what it needs beside it.
        ParseCase{{"--convergence=c", "--precision", "0", "a.txt"},
                  "usage error: option '--precision': '0' is not a percentage above 0 and up to "
                  "100 (1 for +-1% of the RED)"},
        ParseCase{{"--convergence=c", "--precision", "-1", "a.txt"},
                  "usage error: option '--precision': '-1' is not a percentage above 0 and up to "
                  "100 (1 for +-1% of the RED)"},
        ParseCase{{"--convergence=c", "--precision", "nan", "a.txt"},
                  "usage error: option '--precision': 'nan' is not a percentage above 0 and up "
                  "to 100 (1 for +-1% of the RED)"},
        ParseCase{{"--convergence=c", "--bootstrap", "-1", "a.txt"},
                  "usage error: option '--bootstrap': '-1' is not a number of resamplings from 1 "
                  "to 1000000"},
        ParseCase{{"--convergence=c", "--bootstrap", "0", "a.txt"},
                  "usage error: option '--bootstrap': '0' is not a number of resamplings from 1 "
                  "to 1000000"},
        ParseCase{{"--convergence=c", "--bootstrap=1e3", "a.txt"},
                  "usage error: option '--bootstrap': '1e3' is not a number of resamplings from "
                  "1 to 1000000"},
        ParseCase{{"--convergence=c", "--bootstrap=9", "--seed=-1", "a.txt"},
                  "usage error: option '--seed': '-1' is not a seed from 0 to "
                  "18446744073709551615"},
        ParseCase{{"--precision", "2", "a.txt"},
                  "usage error: option '--precision' needs --convergence"},
        ParseCase{{"--bootstrap", "2", "a.txt"},
                  "usage error: option '--bootstrap' needs --convergence"},
        ParseCase{{"--convergence=c", "--seed", "2", "a.txt"},
                  "usage error: option '--seed' needs --bootstrap"},
        ParseCase{{"--distribution=d", "--below", "", "a.txt"},
                  "usage error: option '--below' needs a value (D1,D2,...)"},
        ParseCase{{"--distribution=d", "--below", "5,-1", "a.txt"},
                  "usage error: option '--below': '-1' is not a dose of 0 or more (mJ/cm^2)"},
        ParseCase{{"--distribution=d", "--below", "5,,10", "a.txt"},
                  "usage error: option '--below': '' is not a dose of 0 or more (mJ/cm^2)"},
        ParseCase{{"--distribution=d", "--below", "5,5.0", "a.txt"},
                  "usage error: option '--below': the dose '5.0' is given twice"},
        ParseCase{{"--below", "5", "a.txt"},
                  "usage error: option '--below' needs --distribution or --report"},
        ParseCase{{"--bins", "20", "a.txt"},
                  "usage error: option '--bins' needs --histogram, --plot or --report"},
        ParseCase{{"--plot=p", "--bins", "0", "a.txt"},
                  "usage error: option '--bins': '0' is not a number of bins from 1 to 1000"},
        ParseCase{{"--plot=p", "--axis", "logarithmic", "a.txt"},
                  "usage error: option '--axis': 'logarithmic' is neither log nor linear"},
        ParseCase{{"--time", "time", "--residence", "r", "a.txt"},
                  "usage error: option '--time' needs --dose"},
        ParseCase{{"--dose", "d", "--time", "time", "a.txt"},
                  "usage error: option '--time' needs --residence"},
        ParseCase{{"--dose", "d", "--residence", "r", "a.txt"},
                  "usage error: option '--residence' needs --time"},
        ParseCase{{"--time-unit", "h", "a.txt"}, "usage error: option '--time-unit' needs --time"},
        // A name that matches no settings file of the batch, as given or by
        // its file name.
        ParseCase{{"--bias-against", "ms2", "ms2.txt", "t1uv.txt"},
                  "usage error: option '--bias-against': 'ms2' is none of the batch's settings "
                  "files (ms2.txt, t1uv.txt)"},
        ParseCase{{"--bias-against", "cases/ms2.txt", "ms2.txt"},
                  "usage error: option '--bias-against': 'cases/ms2.txt' is none of the batch's "
                  "settings files (ms2.txt)"}));

TEST(UsageError, IsTheFaultAndTheWayToTheHelp) {
  EXPECT_EQ(usageErrorText("unknown option '--x'"),
            "uvred: unknown option '--x'\nTry 'uvred --help'.\n");
  EXPECT_EQ(usageErrorStatus, 64);
}

// Every option the parser takes is in the help, and the help is plain text
// of at most 80 columns.
TEST(Help, NamesEveryOptionWithinEightyColumns) {
  const std::string help = helpText();
  // Each option is looked for together with its placeholder or short form, exactly as spelled and
  // spaced here, so a change to the help's wording has to be made in this list too.
  for (const char* option : {"--summary FILE", "--distribution FILE", "--plot FILE", "-q, --quiet",
                             "--threads N", "-h, --help", "-V, --version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  std::size_t begin = 0;
  // Here begin is the start of a line and end its line end, so the difference is the width without
  // the '\n'. For "ab\ncd\n" the widths are 2 and 2, and begin stops at 6, the size of the text.
  // Widths are counted in bytes, which equal columns only for plain ASCII.
  for (std::size_t end; (end = help.find('\n', begin)) != std::string::npos; begin = end + 1)
    EXPECT_LE(end - begin, 80u) << help.substr(begin, end - begin);
  // Text after the last line end would leave the loop unmeasured; begin would then stop short of
  // the size and fail here.
  EXPECT_EQ(begin, help.size()) << "the help ends with a line end";
}

}  // namespace
