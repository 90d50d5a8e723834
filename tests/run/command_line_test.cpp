#include "run/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The outcome of a command line in one comparable line.
std::string outcomeOf(const CommandLine& line) {
  switch (line.action) {
    case CommandAction::Dialogue: return "dialogue";
    case CommandAction::Help: return "help";
    case CommandAction::Version: return "version";
    case CommandAction::Columns: return "columns [" + line.columnsFile + "]";
    case CommandAction::UsageError: return "usage error: " + line.fault;
    case CommandAction::Batch: break;
  }
  std::string text = "batch summary=[" + line.batch.summary + "]";
  if (!line.batch.distribution.empty()) text += " distribution=[" + line.batch.distribution + "]";
  if (!line.batch.plot.empty()) text += " plot=[" + line.batch.plot + "]";
  text += std::string(line.batch.quiet ? " quiet" : "");
  if (line.batch.threads != 0) text += " threads=" + std::to_string(line.batch.threads);
  if (line.batch.byColumns) text += " dose=[" + line.batch.columns.dose + "]";
  if (!line.batch.columns.weight.empty()) text += " weight=[" + line.batch.columns.weight + "]";
  if (line.batch.splitGiven) text += " split=[" + splitRuleText(line.batch.columns) + "]";
  text += " settings:";
  for (const std::string& settings : line.batch.settingsFiles) text += " [" + settings + "]";
  return text;
}

struct ParseCase {
  std::vector<std::string> arguments;
  std::string outcome;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments) *os << "[" << argument << "] ";
}

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, GivesTheOutcome) {
  EXPECT_EQ(outcomeOf(parseCommandLine(GetParam().arguments)), GetParam().outcome);
}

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
        ParseCase{{"--summary", "-", "--distribution", "-", "a.txt"},
                  "usage error: only one of --summary, --distribution, --plot, --report and --json "
                  "can be '-'"},
        ParseCase{{"--plot=-", "--distribution=-", "a.txt"},
                  "usage error: only one of --summary, --distribution, --plot, --report and --json "
                  "can be '-'"},
        ParseCase{{"--report=-", "a.txt", "--plot", "-"},
                  "usage error: only one of --summary, --distribution, --plot, --report and --json "
                  "can be '-'"},
        // A study's options, and a merge, which reads no particle file.
        ParseCase{{"--json=-", "--summary", "-", "a.txt"},
                  "usage error: only one of --summary, --distribution, --plot, --report and "
                  "--json can be '-'"},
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

TEST(UsageError, IsTheFaultAndTheWayToTheHelp) {
  EXPECT_EQ(usageErrorText("unknown option '--x'"),
            "uvred: unknown option '--x'\nTry 'uvred --help'.\n");
  EXPECT_EQ(usageErrorStatus, 64);
}

// Every option the parser takes is in the help, and the help is plain text
// of at most 80 columns.
TEST(Help, NamesEveryOptionWithinEightyColumns) {
  const std::string help = helpText();
  for (const char* option : {"--summary FILE", "--distribution FILE", "--plot FILE", "-q, --quiet",
                             "--threads N", "-h, --help", "-V, --version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  std::size_t begin = 0;
  for (std::size_t end; (end = help.find('\n', begin)) != std::string::npos; begin = end + 1)
    EXPECT_LE(end - begin, 80u) << help.substr(begin, end - begin);
  EXPECT_EQ(begin, help.size()) << "the help ends with a line end";
}

}  // namespace
