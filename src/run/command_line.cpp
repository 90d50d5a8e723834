#include "run/command_line.h"

#include <algorithm>
#include <cstddef>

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
  if (line.batch.settingsFiles.empty()) return usageError("no settings file given");
  if (!line.batch.byColumns && (line.batch.splitGiven || !line.batch.columns.weight.empty()))
    return usageError(std::string("option '") + (line.batch.splitGiven ? "--split" : "--weight") +
                      "' needs --dose");
  // Two outputs on standard output would interleave into neither.
  const BatchOptions& batch = line.batch;
  if ((batch.summary == "-") + (batch.distribution == "-") + (batch.plot == "-") +
          (batch.reportPage == "-") >
      1)
    return usageError("only one of --summary, --distribution, --plot and --report can be '-'");
  return line;
}

std::string helpText() {
  std::string text =
      "Usage: uvred [OPTION]... SETTINGS...\n"
      "  or:  uvred\n"
      "Run each settings file in the order given, as the dialogue runs one, each\n"
      "writing its report file, and write one line per settings file to standard\n"
      "output. Without arguments, uvred asks at the console for one settings file.\n"
      "\n";
  std::vector<std::string> names;
  std::size_t width = 0;
  for (const OptionRow& row : optionTable) {
    std::string name = row.shortName != 0 ? std::string("-") + row.shortName + ", " : "    ";
    name += std::string("--") + row.longName;
    if (row.valueName != nullptr) name += std::string(" ") + row.valueName;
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
      "5 memory or table size, 70 internal); 64 for a usage error.\n";
  return text;
}

std::string versionText() { return std::string("uvred ") + UVRED_VERSION + "\n"; }

std::string usageErrorText(const std::string& fault) {
  return "uvred: " + fault + "\nTry 'uvred --help'.\n";
}
