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

#include <string>
#include <vector>

#include "particles/column_reader.h"

// Each FILE may be "-", standard output, but only one of them.
struct BatchOptions {
  std::string summary;       // --summary FILE: the summary table; "" none
  std::string distribution;  // --distribution FILE: the dose-distribution table; "" none
  std::string plot;          // --plot FILE: the picture (SVG); "" none
  std::string reportPage;    // --report FILE: the report page (HTML); "" none
  bool quiet = false;        // -q: no line per run on standard output
  int threads = 0;           // --threads N: the threads that read; 0 as UVRED_THREADS says
  // --dose COLUMN, --split RULE, --weight COLUMN: the particle files read in
  // the solver's own layout (column_reader.h); only with --dose.
  bool byColumns = false;
  bool splitGiven = false;
  ColumnReading columns;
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

// The usage, the options with their descriptions (wrapped within 80
// columns), and the exit statuses.
std::string helpText();

// "uvred " and the version of the build, then LF.
std::string versionText();

// The usage error's two lines for standard error.
std::string usageErrorText(const std::string& fault);

// The exit status of a usage error (EX_USAGE of sysexits.h).
inline constexpr int usageErrorStatus = 64;
