#include "run/command_line.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "run/reading_threads.h"

namespace {

// One row per option. A new option is a row and a field of BatchOptions;
// `apply` takes the option's value (empty for a flag) and returns what is
// wrong with it, or "".
struct OptionRow {
  const char* longName;   // without "--"
  char shortName;         // 0 for none
  const char* valueName;  // nullptr for a flag
  const char* description;
  CommandAction action;  // Batch, or the Help or Version that ends the parsing
  std::string (*apply)(BatchOptions& options, const std::string& value);
};

constexpr OptionRow optionTable[] = {
    {"summary", 0, "FILE", "write a CSV summary table to FILE ('-': standard output)",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.summary = value;
       return std::string();
     }},
    {"distribution", 0, "FILE",
     "write the dose distribution of every run as a CSV table to FILE ('-': standard output)",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.distribution = value;
       return std::string();
     }},
    {"plot", 0, "FILE",
     "draw the doses and REDs of all runs as an SVG picture in FILE ('-': standard output)",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.plot = value;
       return std::string();
     }},
    {"report", 0, "FILE",
     "write a self-contained HTML report page of the batch to FILE ('-': standard output)",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.reportPage = value;
       return std::string();
     }},
    {"json", 0, "FILE",
     "write everything the batch computed as a JSON results file to FILE ('-': standard "
     "output), which --merge reads",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.json = value;
       return std::string();
     }},
    {"organisms", 0, "FILE",
     "run every organism of the CSV table FILE (name,model,A,B) on every particle file given; "
     "the operands are then particle files, or folders of .dpm files",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.organisms = value;
       return std::string();
     }},
    {"reports", 0, "DIR",
     "with --organisms, write each run's report file into the folder DIR, named after its "
     "particle file and organism",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.reports = value;
       return std::string();
     }},
    {"dose-unit", 0, "UNIT", "the unit of the particle files' dose: J/m2 (the default) or mJ/cm2",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       if (value == "J/m2" || value == "J/m^2") {
         options.doseUnit = DoseUnit::JoulePerSquareMetre;
       } else if (value == "mJ/cm2" || value == "mJ/cm^2") {
         options.doseUnit = DoseUnit::MilliJoulePerSquareCentimetre;
       } else {
         return "'" + value + "' is neither J/m2 nor mJ/cm2";
       }
       return std::string();
     }},
    {"merge", 0, nullptr,
     "make one study of the results files given (--json), without reading a particle file",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string&) {
       options.merge = true;
       return std::string();
     }},
    {"quiet", 'q', nullptr, "write no line per run to standard output", CommandAction::Batch,
     [](BatchOptions& options, const std::string&) {
       options.quiet = true;
       return std::string();
     }},
    {"threads", 0, "N", "read each particle file on N threads, 1 to 1024", CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.threads = threadCount(value);
       return options.threads == 0 ? "'" + value + "' is not a thread count from 1 to " +
                                         std::to_string(maxReadingThreads)
                                   : std::string();
     }},
    {"dose", 0, "COLUMN",
     "read each particle file as the solver writes it, one record a line, the dose from "
     "COLUMN: its name in the file's header or its number",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.byColumns = true;
       options.columns.dose = value;
       return std::string();
     }},
    {"split", 0, "RULE",
     "with --dose, start a realization at each record at the first record's position "
     "(RULE position, the default), of its name (name) or every N records (count:N)",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.splitGiven = true;
       return parseSplitRule(value, options.columns)
                  ? std::string()
                  : "'" + value + "' is none of position, name and count:N (N from 1)";
     }},
    {"weight", 0, "COLUMN", "with --dose, weigh each particle by COLUMN", CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.columns.weight = value;
       return std::string();
     }},
    {"columns", 0, "FILE", "list the columns of the particle file FILE and exit",
     CommandAction::Columns, nullptr},
    {"help", 'h', nullptr, "show this help and exit", CommandAction::Help, nullptr},
    {"version", 'V', nullptr, "show the version and exit", CommandAction::Version, nullptr},
};

// Short options are flags, so that they bundle (-qV); one with a value would
// need its value parsed where they are.
constexpr bool shortOptionsAreFlags() {
  for (const OptionRow& row : optionTable)
    if (row.shortName != 0 && row.valueName != nullptr) return false;
  return true;
}
static_assert(shortOptionsAreFlags(), "a short option takes no value");

const OptionRow* longOption(const std::string& name) {
  for (const OptionRow& row : optionTable)
    if (name == row.longName) return &row;
  return nullptr;
}

const OptionRow* shortOption(char name) {
  for (const OptionRow& row : optionTable)
    if (row.shortName != 0 && name == row.shortName) return &row;
  return nullptr;
}

CommandLine usageError(std::string fault) {
  CommandLine line;
  line.action = CommandAction::UsageError;
  line.fault = std::move(fault);
  return line;
}

// Applies the option as `shown` (its spelling on the command line). True
// when the parsing goes on.
bool take(const OptionRow& row, const std::string& shown, const std::string& value,
          CommandLine& line) {
  if (row.valueName != nullptr && value.empty()) {
    line = usageError("option '" + shown + "' needs a value (" + row.valueName + ")");
    return false;
  }
  if (row.action != CommandAction::Batch) {
    line.action = row.action;
    if (row.action == CommandAction::Columns) line.columnsFile = value;
    return false;
  }
  if (std::string fault = row.apply(line.batch, value); !fault.empty()) {
    line = usageError("option '" + shown + "': " + fault);
    return false;
  }
  return true;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  if (arguments.empty()) return line;
  line.action = CommandAction::Batch;
  line.batch.arguments = arguments;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      line.batch.settingsFiles.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument[1] == '-') {
      const std::size_t equals = argument.find('=');
      const std::string shown = argument.substr(0, equals);
      const OptionRow* row = longOption(shown.substr(2));
      if (row == nullptr) return usageError("unknown option '" + shown + "'");
      std::string value;
      if (equals != std::string::npos) {
        if (row->valueName == nullptr) return usageError("option '" + shown + "' takes no value");
        value = argument.substr(equals + 1);
      } else if (row->valueName != nullptr && i + 1 < arguments.size()) {
        value = arguments[++i];
      }
      if (!take(*row, shown, value, line)) return line;
    } else {
      for (std::size_t k = 1; k < argument.size(); ++k) {
        const std::string shown = std::string("-") + argument[k];
        const OptionRow* row = shortOption(argument[k]);
        if (row == nullptr) return usageError("unknown option '" + shown + "'");
        if (!take(*row, shown, std::string(), line)) return line;
      }
    }
  }
  const BatchOptions& given = line.batch;
  if (given.merge) {
    // A merge reads no particle file: what would say how to read one has
    // no place with it.
    const std::pair<bool, const char*> reading[] = {
        {!given.organisms.empty(), "--organisms"},
        {!given.reports.empty(), "--reports"},
        {given.byColumns, "--dose"},
        {given.splitGiven, "--split"},
        {!given.columns.weight.empty(), "--weight"},
        {given.threads != 0, "--threads"},
        {given.doseUnit != DoseUnit::JoulePerSquareMetre, "--dose-unit"}};
    for (const auto& [present, name] : reading)
      if (present)
        return usageError(std::string("option '") + name +
                          "' reads particle files, which --merge does not");
    if (given.settingsFiles.empty()) return usageError("no results file given");
  }
  if (!given.reports.empty() && given.organisms.empty())
    return usageError("option '--reports' needs --organisms (a settings file names its report)");
  if (given.settingsFiles.empty())
    return usageError(given.organisms.empty() ? "no settings file given"
                                              : "no particle file given");
  if (!line.batch.byColumns && (line.batch.splitGiven || !line.batch.columns.weight.empty()))
    return usageError(std::string("option '") + (line.batch.splitGiven ? "--split" : "--weight") +
                      "' needs --dose");
  // Two outputs on standard output would interleave into neither.
  const BatchOptions& batch = line.batch;
  if ((batch.summary == "-") + (batch.distribution == "-") + (batch.plot == "-") +
          (batch.reportPage == "-") + (batch.json == "-") >
      1)
    return usageError(
        "only one of --summary, --distribution, --plot, --report and --json can be '-'");
  return line;
}

std::vector<OptionHelp> optionHelp() {
  std::vector<OptionHelp> options;
  for (const OptionRow& row : optionTable)
    options.push_back({row.longName, row.shortName, row.valueName != nullptr ? row.valueName : "",
                       row.description});
  return options;
}

std::string_view batchDescription() {
  return "Run each settings file in the order given, as the dialogue runs one, each\n"
         "writing its report file, and write one line per settings file to standard\n"
         "output. With --organisms, read each particle file once (a folder stands for\n"
         "its .dpm files) and run every organism on it. With --merge, make one study\n"
         "of results files. Without arguments, uvred asks at the console for one\n"
         "settings file.\n";
}

std::string helpText() {
  std::string text =
      "Usage: uvred [OPTION]... SETTINGS...\n"
      "  or:  uvred --organisms FILE [OPTION]... PARTICLES...\n"
      "  or:  uvred --merge [OPTION]... RESULTS...\n"
      "  or:  uvred\n";
  text += batchDescription();
  text +=
      "\n"
      "A settings file holds seven values, one a line, each line's remark after it:\n"
      "the particle file, the particle capacity, the realization capacity, the model\n"
      "(1 quadratic, 2 linear), its coefficients A and B, and the report file.\n"
      "\n";
  std::vector<std::string> names;
  std::size_t width = 0;
  for (const OptionHelp& option : optionHelp()) {
    std::string name =
        option.shortName != 0 ? std::string("-") + option.shortName + ", " : std::string("    ");
    name += "--" + std::string(option.longName);
    if (!option.valueName.empty()) name += " " + std::string(option.valueName);
    width = std::max(width, name.size());
    names.push_back(std::move(name));
  }
  // A description too long for its line goes on under itself, word by word.
  const std::size_t indent = 2 + width + 2;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string line = "  " + names[i] + std::string(width - names[i].size() + 2, ' ');
    const std::string description = optionTable[i].description;
    for (std::size_t at = 0; at < description.size();) {
      std::size_t end = description.find(' ', at);
      if (end == std::string::npos) end = description.size();
      const std::string word = description.substr(at, end - at);
      if (line.size() > indent && line.size() + 1 + word.size() > 80) {
        text += line + "\n";
        line = std::string(indent, ' ');
      } else if (line.size() > indent) {
        line += ' ';
      }
      line += word;
      at = end + 1;
    }
    text += line + "\n";
  }
  text +=
      "\n"
      "Exit status: 0 when every run succeeded; otherwise the status of the first\n"
      "failure, as for the dialogue (1 a value, 2 a file, 3 math, 4 read or write,\n"
      "5 memory or table size, 70 internal); 64 for a usage error.\n"
      "\n"
      "The manual: 'man uvred', which describes the settings file line by line; all\n"
      "the documentation: share/doc/uvred where uvred is installed, or docs/ of the\n"
      "sources.\n";
  return text;
}

std::string versionText() { return std::string("uvred ") + UVRED_VERSION + "\n"; }

std::string usageErrorText(const std::string& fault) {
  return "uvred: " + fault + "\nTry 'uvred --help'.\n";
}
