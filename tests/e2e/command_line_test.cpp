// The command line seen from outside: the help, which docs/command-line.md
// shows as it is, the version of CMakeLists.txt's project(), and the usage errors.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "run_uvred.h"
#include "source_files.h"

namespace {

// The third argument list runs in an empty folder, so ms2.txt is not there and --bogus is no
// option: it passes only if --help is answered before either is complained of.
TEST(CommandLine, HelpIsTheDocumentedHelp) {
  const std::string help = documentedBlock("docs/command-line.md", "Usage: uvred");
  ASSERT_EQ(help.substr(0, 12), "Usage: uvred");
  TemporaryFolder folder;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"ms2.txt", "-q", "--help", "--bogus"}}) {
    const RunResult run = runUvredWith(folder.path, arguments);
    EXPECT_EQ(run.out, help);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

TEST(CommandLine, VersionIsTheProjectVersion) {
  const std::string cmake = sourceFile("CMakeLists.txt");
  const std::string lead = "project(uvred VERSION ";
  const std::size_t at = cmake.find(lead);
  ASSERT_NE(at, std::string::npos);
  const std::size_t begin = at + lead.size();
  // Takes the run of digits and dots after the lead, so "VERSION 1.2.3 LANGUAGES" would give
  // "1.2.3". If the run reached the end of the file, npos less begin would still be large enough
  // for substr to take the rest.
  const std::string version =
      cmake.substr(begin, cmake.find_first_not_of("0123456789.", begin) - begin);
  ASSERT_FALSE(version.empty());
  TemporaryFolder folder;
  for (const char* option : {"--version", "-V"}) {
    const RunResult run = runUvredWith(folder.path, {option});
    EXPECT_EQ(run.out, "uvred " + version + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  // The message between "uvred: " and the line end, compared exactly.
  std::string fault;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsageCase; without it a failing case is shown as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageError : public ::testing::TestWithParam<UsageCase> {};

// Nothing is run and nothing is written but the two lines.
TEST_P(UsageError, NamesTheFaultAndEndsWithStatus64) {
  TemporaryFolder folder;
  // Both inputs of a run are in place, so a missing red.txt shows that the command line was
  // refused, not that the run failed for want of a file.
  writeFile(folder.file("ms2.txt"), settingsFile({}));
  writeFile(folder.file("output.dpm"), uniformRealizations({{2, "100"}}));
  const RunResult run = runUvredWith(folder.path, GetParam().arguments);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "uvred: " + GetParam().fault + "\nTry 'uvred --help'.\n");
  EXPECT_EQ(run.status, 64);
  EXPECT_FALSE(fileExists(folder.file("red.txt")));
  // Matters most for NoSettingsFileAfterOptions, where --summary s.csv is itself well formed and
  // the table must still not be created.
  EXPECT_FALSE(fileExists(folder.file("s.csv")));
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores. Two cases pin finer rules: --sum is not taken as short for --summary, and in -qx
// only the unknown letter is named.
INSTANTIATE_TEST_SUITE_P(
    Faults, UsageError,
    ::testing::Values(
        UsageCase{"UnknownLongOption", {"--bogus", "ms2.txt"}, "unknown option '--bogus'"},
        UsageCase{
            "UnknownLongOptionWithValue", {"ms2.txt", "--sum=s.csv"}, "unknown option '--sum'"},
        UsageCase{"UnknownShortOption", {"-x", "ms2.txt"}, "unknown option '-x'"},
        UsageCase{"UnknownShortOptionInABundle", {"-qx", "ms2.txt"}, "unknown option '-x'"},
        UsageCase{"MissingValueAtTheEnd",
                  {"ms2.txt", "--summary"},
                  "option '--summary' needs a value (FILE)"},
        UsageCase{
            "EmptyValue", {"--summary=", "ms2.txt"}, "option '--summary' needs a value (FILE)"},
        UsageCase{"ValueOfAFlag", {"--quiet=yes", "ms2.txt"}, "option '--quiet' takes no value"},
        UsageCase{"NoThreadCount",
                  {"--threads=all", "ms2.txt"},
                  "option '--threads': 'all' is not a thread count from 1 to 1024"},
        UsageCase{
            "NoSettingsFileAfterOptions", {"--summary", "s.csv", "-q"}, "no settings file given"},
        UsageCase{"NothingAfterTheEndOfOptions", {"--"}, "no settings file given"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
