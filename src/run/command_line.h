// The command line. No argument at all is the dialogue; otherwise options
// and settings files, one run per settings file in the order given. As GNU
// tools take them: options may stand before, between or after the settings
// files; "--" ends the options; a long option's value follows it as the
// next argument or after "=" (--summary=FILE); short flags may be bundled
// (-qV); a lone "-" is a settings file's name. Long options are never
// abbreviated, so that a new option can never make an old abbreviation
// ambiguous. Options are rows of one table (command_line.cpp), from which
// the parser and the help text are made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dose/dose_histogram.h"
#include "dose/dose_unit.h"
#include "particles/column_reader.h"

inline constexpr int32_t mostBinsAsked = 1000;  // --bins

// What a value of --bins, --seed, --below and --axis is not, said after
// the value by the command line and the Python module alike.
inline std::string binsWanted() {
  return "is not a number of bins from 1 to " + std::to_string(mostBinsAsked);
}
inline const char* const seedWanted = "is not a seed from 0 to 18446744073709551615";
inline const char* const belowDoseWanted = "is not a dose of 0 or more (mJ/cm^2)";
inline const char* const axisWanted = "is neither log nor linear";

// Each FILE may be "-", standard output, but only one of them.
struct BatchOptions {
  std::string summary;       // --summary FILE: the summary table; "" none
  std::string distribution;  // --distribution FILE: the dose-distribution table; "" none
  std::string plot;          // --plot FILE: the picture (SVG); "" none
  std::string reportPage;    // --report FILE: the report page (HTML); "" none
  std::string json;          // --json FILE: the results file (JSON); "" none
  // --organisms FILE: the organisms of a study, whose operands are particle
  // files (or folders of them); "" for a batch of settings files.
  std::string organisms;
  std::string reports;  // --reports DIR: a study's report files, one per run; "" none
  // --dose-unit: what the particle files' dose column holds.
  DoseUnit doseUnit = DoseUnit::JoulePerSquareMetre;
  bool merge = false;  // --merge: the operands are results files
  bool quiet = false;  // -q: no line per run on standard output
  int threads = 0;     // --threads N: the threads that read; 0 as UVRED_THREADS says
  // --dose COLUMN, --split RULE, --weight COLUMN: the particle files read in
  // the solver's own layout (column_reader.h); only with --dose.
  bool byColumns = false;
  bool splitGiven = false;
  ColumnReading columns;
  // The questions after the RED. --convergence FILE: the convergence table;
  // --precision P: the half-width asked of it, in percent of the RED;
  // --bootstrap B resamplings of every realization with --seed S.
  std::string convergence;
  double precision = 1.0;
  bool precisionGiven = false;
  int32_t bootstrap = 0;  // 0: none
  uint64_t seed = 1;
  bool seedGiven = false;
  // --bias-against NAME: a settings file of the batch, as given or by its
  // file name.
  std::string biasAgainst;
  // --below D1,D2,...: doses in mJ/cm^2, in the order given.
  std::vector<double> below;
  // --histogram FILE: the picture's histogram as a table; --bins N and
  // --axis choose the bins of both.
  std::string histogram;
  int32_t bins = 0;  // 0: each file's own by its doses
  HistogramAxis axis = HistogramAxis::Chosen;
  // --time COLUMN (with --dose, columns.time) into --residence FILE,
  // labelled --time-unit.
  std::string timeUnit = "s";
  bool timeUnitGiven = false;
  std::string residence;
  // The operands: settings files; particle files and folders with
  // --organisms; results files with --merge.
  std::vector<std::string> settingsFiles;
  std::vector<std::string> arguments;  // the whole command line after the program's name
};

enum class CommandAction { Dialogue, Batch, Help, Version, Columns, UsageError };

struct CommandLine {
  CommandAction action = CommandAction::Dialogue;
  BatchOptions batch;
  std::string columnsFile;  // for Columns: the particle file whose columns are listed
  std::string fault;        // for UsageError: what is wrong, e.g. "unknown option '--x'"
};

// The arguments after the program's name. --help, --version and --columns
// end the parsing where they stand, with what came before them accepted;
// the first fault ends it too.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Whether `name` names the settings file as the command line gives it: the
// same text, or its last component (ms2.txt for cases/a/ms2.txt).
bool namesSettingsFile(const std::string& name, const std::string& settings);

// An option as --help, the manual page and the shell completion show it:
// the rows of the parser's own table, in its order, so that none of them
// can name an option the parser does not take.
struct OptionHelp {
  std::string_view longName;   // without "--"
  char shortName = 0;          // 0 for none
  std::string_view valueName;  // empty for a flag
  std::string_view description;
};
std::vector<OptionHelp> optionHelp();

// The forms of a call after the program's name, as --help's usage lines
// and the manual page's synopsis both show them: options as typed
// (--organisms), placeholders in capitals (FILE, [OPTION]...). The last one,
// empty, is the dialogue.
std::vector<std::string_view> usageForms();

// The usage, what a batch does, a word on the settings file, the options
// with their descriptions (wrapped within 80 columns), the exit statuses
// and where the manual is.
std::string helpText();

// The help's paragraph on what a batch does, its line ends where the help
// breaks it.
std::string_view batchDescription();

// "uvred " and the version of the build, then LF.
std::string versionText();

// The usage error's two lines for standard error.
std::string usageErrorText(const std::string& fault);

// The exit status of a usage error (EX_USAGE of sysexits.h).
inline constexpr int usageErrorStatus = 64;
