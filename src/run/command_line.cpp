/*
 * Turns the arguments into a CommandLine, and builds the help from the same option table that
 * drives the parsing. parseCommandLine finds each option's row and take applies it to the
 * BatchOptions; rules that join several options are checked after the last argument, so options
 * and operands may come in any order. The first fault ends the work and comes back as a UsageError
 * action with its text. An option such as --help ends the parsing where it stands, before those
 * joint checks.
 */
#include "run/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <system_error>
#include <utility>

#include "base/file_name.h"
#include "dose/bootstrap.h"
#include "run/reading_threads.h"
#include "run/run_convergence.h"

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
  // Null in the rows whose action is not Batch: take returns before it would call them.
  std::string (*apply)(BatchOptions& options, const std::string& value);
};

// A whole number of decimal digits alone, as a count or a seed.
std::optional<uint64_t> wholeNumberOf(const std::string& text) {
  uint64_t value = 0;
  const char* const end = text.data() + text.size();
  // The first character must be a digit, so a sign or a leading blank is refused.
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  const auto [stop, fault] = std::from_chars(text.data(), end, value);
  // A number past 2^64-1 sets the fault, and trailing text such as the "x" of "12x" leaves stop
  // short of the end; both give no value.
  if (fault != std::errc() || stop != end) return std::nullopt;
  return value;
}

// A finite decimal number, with a sign, a point or an exponent: 1, 0.5,
// -2, 1e-3; not "inf", "nan" nor hexadecimal.
std::optional<double> decimalOf(const std::string& text) {
  const char* begin = text.data();
  const char* const end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;  // from_chars takes a minus alone
  // Refuses "inf" and "nan" by their first letter; "-inf" gets past this test and is caught by
  // isfinite below.
  if (begin == end || (*begin != '-' && *begin != '.' && (*begin < '0' || *begin > '9')))
    return std::nullopt;
  double value = 0.0;
  const auto [stop, fault] = std::from_chars(begin, end, value, std::chars_format::general);
  // "0x10" is refused here: the general format reads the 0 and stops at the x. A number too large
  // for a double, as 1e999, sets the fault.
  if (fault != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The order of the rows is the order of the help. Most rows just assign, so an option given twice
// keeps its last value. What an option needs from the others cannot be judged here, as they may
// still follow; dependencyFault and parseCommandLine do that.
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
       // The operands still go into settingsFiles; with this field set they are read as particle
       // files.
       options.organisms = value;
       return std::string();
     }},
    {"reports", 0, "DIR",
     "with --organisms, write each run's report file into the existing folder DIR, named after its "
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
       // 0 marks a value that threadCount refuses. It also stands for an option not given, which
       // the check of --merge relies on.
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
       // This flag, not the column's name, is what the other checks take as "--dose was given".
       // The name or number stays text here, since only a particle file's header can resolve it.
       options.byColumns = true;
       options.columns.dose = value;
       return std::string();
     }},
    {"split", 0, "RULE",
     "with --dose, start a realization at each record at the first record's position "
     "(RULE position, the default), of its name (name) or every N records (count:N)",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       // The rule has a default, so its value alone could not tell whether the option was given.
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
    {"convergence", 0, "FILE",
     "write how each run's RED converges with its particles as a CSV table to FILE ('-': "
     "standard output), with the particles per realization needed for --precision",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.convergence = value;
       return std::string();
     }},
    {"precision", 0, "P",
     "with --convergence, the 95% half-width asked for, in percent of the RED (default 1)",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       // Recorded apart from the value, so that "--precision 1", which equals the default, is
       // still refused without --convergence.
       options.precisionGiven = true;
       const std::optional<double> percent = decimalOf(value);
       if (!percent || !precisionAllowed(*percent)) return "'" + value + "' " + precisionWanted;
       options.precision = *percent;
       return std::string();
     }},
    {"bootstrap", 0, "B",
     "with --convergence, resample the particles of every realization B times (1 to 1000000) "
     "for a percentile interval beside the delta method's",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       const std::optional<uint64_t> count = wholeNumberOf(value);
       // The count is compared as an unsigned number before it is cast: 18446744073709551615 would
       // turn into -1 as a long long.
       if (!count || *count > uint64_t{mostBootstrapReplicates} ||
           !resamplingsAllowed(static_cast<long long>(*count)))
         return "'" + value + "' " + resamplingsWanted();
       options.bootstrap = static_cast<int32_t>(*count);
       return std::string();
     }},
    {"seed", 0, "S", "with --bootstrap, the seed of its draws, 0 to 2^64-1 (default 1)",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       // As for the precision, a seed equal to the default must still count as given.
       options.seedGiven = true;
       const std::optional<uint64_t> seed = wholeNumberOf(value);
       if (!seed) return "'" + value + "' " + seedWanted;
       options.seed = *seed;
       return std::string();
     }},
    {"bias-against", 0, "NAME",
     "add each run's RED over that of the run of settings file NAME on the same particle file "
     "(red_bias) to the summary table and the report page",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       // Held as text until all operands are known; dependencyFault then looks for it among the
       // settings files.
       options.biasAgainst = value;
       return std::string();
     }},
    {"below", 0, "D1,D2,...",
     "add the fraction of each run's particles below each dose (mJ/cm^2) to the distribution "
     "table and the report page",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       // A second --below replaces the first list instead of adding to it.
       options.below.clear();
       // The bound includes the size itself, so that a trailing comma yields one more, empty,
       // text, which decimalOf refuses. "5,10" is read at 0 and at 2; then at is 5, past the size
       // of 4, and the loop ends.
       for (std::size_t at = 0; at <= value.size();) {
         std::size_t end = value.find(',', at);
         if (end == std::string::npos) end = value.size();
         const std::string text = value.substr(at, end - at);
         const std::optional<double> dose = decimalOf(text);
         if (!dose || *dose < 0.0) return "'" + text + "' " + belowDoseWanted;
         // Compared as numbers, not as text: "1,1.0" is a dose given twice. The doses keep the
         // order in which they were typed.
         if (std::find(options.below.begin(), options.below.end(), *dose) != options.below.end())
           return "the dose '" + text + "' is given twice";
         options.below.push_back(*dose);
         at = end + 1;
       }
       return std::string();
     }},
    {"histogram", 0, "FILE",
     "write the histogram of every particle file's doses, on the bins the picture draws, as a "
     "CSV table to FILE ('-': standard output)",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.histogram = value;
       return std::string();
     }},
    {"bins", 0, "N",
     "draw and tabulate each particle file's histogram on N bins, 1 to 1000 (default: as its "
     "doses' spread gives)",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       const std::optional<uint64_t> bins = wholeNumberOf(value);
       // Refusing 0 keeps it free to mean that no number of bins was asked for.
       if (!bins || *bins < 1 || *bins > uint64_t{mostBinsAsked})
         return "'" + value + "' " + binsWanted();
       options.bins = static_cast<int32_t>(*bins);
       return std::string();
     }},
    {"axis", 0, "SCALE",
     "the histogram's dose axis: log or linear (default: log when the largest dose is over 100 "
     "times the smallest)",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       if (value == "log")
         options.axis = HistogramAxis::Logarithmic;
       else if (value == "linear")
         options.axis = HistogramAxis::Linear;
       else
         return "'" + value + "' " + axisWanted;
       return std::string();
     }},
    {"time", 0, "COLUMN",
     "with --dose, read each particle's residence time from COLUMN, its name or its number",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.columns.time = value;
       return std::string();
     }},
    {"time-unit", 0, "UNIT", "the unit of the --time column, as the tables label it (default s)",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       // The unit has a default, so the option is recorded apart from its value.
       options.timeUnitGiven = true;
       options.timeUnit = value;
       return std::string();
     }},
    {"residence", 0, "FILE",
     "write the residence time of every particle file by realization as a CSV table to FILE "
     "('-': standard output)",
     CommandAction::Batch,
     [](BatchOptions& options, const std::string& value) {
       options.residence = value;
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
  // Runs at compile time, through the static_assert below: a row that breaks the rule does not
  // build. The parser relies on it when it passes an empty value for each letter of a bundle.
  for (const OptionRow& row : optionTable)
    if (row.shortName != 0 && row.valueName != nullptr) return false;
  return true;
}
static_assert(shortOptionsAreFlags(), "a short option takes no value");

// The name must match in full: an abbreviation such as "--sum" is unknown.
const OptionRow* longOption(const std::string& name) {
  for (const OptionRow& row : optionTable)
    if (name == row.longName) return &row;
  return nullptr;
}

const OptionRow* shortOption(char name) {
  // The test for 0 keeps the rows without a short name out of the comparison.
  for (const OptionRow& row : optionTable)
    if (row.shortName != 0 && name == row.shortName) return &row;
  return nullptr;
}

// Starts from a fresh CommandLine, so the options taken so far are dropped with the fault.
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
  // Covers both "--summary" as the last argument and "--summary=", which arrive here with an empty
  // value.
  if (row.valueName != nullptr && value.empty()) {
    line = usageError("option '" + shown + "' needs a value (" + row.valueName + ")");
    return false;
  }
  // This must come before the call of apply, which is null in these rows. The arguments that
  // follow are not looked at: "--help --nonsense" shows the help, while "--nonsense --help" is a
  // usage error.
  if (row.action != CommandAction::Batch) {
    line.action = row.action;
    if (row.action == CommandAction::Columns) line.columnsFile = value;
    return false;
  }
  // On a fault, line is replaced as a whole, and the caller returns it as it is.
  if (std::string fault = row.apply(line.batch, value); !fault.empty()) {
    line = usageError("option '" + shown + "': " + fault);
    return false;
  }
  return true;
}

// An option that means nothing without another: what is wrong, or "".
std::string dependencyFault(const BatchOptions& batch) {
  const auto needs = [](const char* option, const char* other) {
    return std::string("option '") + option + "' needs " + other;
  };
  if (batch.convergence.empty()) {
    if (batch.precisionGiven) return needs("--precision", "--convergence");
    if (batch.bootstrap > 0) return needs("--bootstrap", "--convergence");
  }
  // A seed needs only --bootstrap here; that --bootstrap has its --convergence was settled just
  // above.
  if (batch.seedGiven && batch.bootstrap == 0) return needs("--seed", "--bootstrap");
  if (!batch.below.empty() && batch.distribution.empty() && batch.reportPage.empty())
    return needs("--below", "--distribution or --report");
  // The picture and the report page show the histogram too, so any of the three gives --bins and
  // --axis something to act on.
  const bool histogramDrawn =
      !batch.histogram.empty() || !batch.plot.empty() || !batch.reportPage.empty();
  if (batch.bins > 0 && !histogramDrawn) return needs("--bins", "--histogram, --plot or --report");
  if (batch.axis != HistogramAxis::Chosen && !histogramDrawn)
    return needs("--axis", "--histogram, --plot or --report");
  // --time and --residence need each other, and --time needs --dose as well. "--time" alone is
  // told of --dose first, then of --residence.
  if (!batch.columns.time.empty() && !batch.byColumns) return needs("--time", "--dose");
  if (!batch.columns.time.empty() && batch.residence.empty()) return needs("--time", "--residence");
  if (!batch.residence.empty() && batch.columns.time.empty()) return needs("--residence", "--time");
  if (batch.timeUnitGiven && batch.columns.time.empty()) return needs("--time-unit", "--time");
  // A study's organisms are known once its table is read (study.cpp).
  if (!batch.biasAgainst.empty() && batch.organisms.empty() &&
      std::none_of(batch.settingsFiles.begin(), batch.settingsFiles.end(),
                   [&](const std::string& settings) {
                     return namesSettingsFile(batch.biasAgainst, settings);
                   })) {
    // The message lists the settings files as typed, so that a misspelt name can be compared with
    // them.
    std::string given;
    for (const std::string& settings : batch.settingsFiles)
      given += (given.empty() ? "" : ", ") + settings;
    return "option '--bias-against': '" + batch.biasAgainst +
           "' is none of the batch's settings files (" + given + ")";
  }
  return {};
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  // Without arguments the CommandLine goes back as constructed, without the check for operands
  // that a batch gets.
  if (arguments.empty()) return line;
  line.action = CommandAction::Batch;
  line.batch.arguments = arguments;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument count as operands, as does everything after "--".
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      line.batch.settingsFiles.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument[1] == '-') {
      // Cut at the first "=", so a value may hold more of them: "--summary=a=b.csv" names the file
      // "a=b.csv". Without one, find gives npos and shown is the whole argument.
      const std::size_t equals = argument.find('=');
      const std::string shown = argument.substr(0, equals);
      const OptionRow* row = longOption(shown.substr(2));
      if (row == nullptr) return usageError("unknown option '" + shown + "'");
      std::string value;
      if (equals != std::string::npos) {
        // A flag refuses even an empty value: "--quiet=" is a usage error.
        if (row->valueName == nullptr) return usageError("option '" + shown + "' takes no value");
        value = argument.substr(equals + 1);
      } else if (row->valueName != nullptr && i + 1 < arguments.size()) {
        // The next argument is taken whatever it looks like, which lets "--summary -" mean
        // standard output and a negative number reach its own check. Advancing i keeps it from
        // being read again as an operand.
        value = arguments[++i];
      }
      // False means that line already holds the outcome, be it a fault or an action such as Help.
      if (!take(*row, shown, value, line)) return line;
    } else {
      // Each letter is an option of its own: "-qV" sets quiet, then asks for the version.
      for (std::size_t k = 1; k < argument.size(); ++k) {
        const std::string shown = std::string("-") + argument[k];
        const OptionRow* row = shortOption(argument[k]);
        if (row == nullptr) return usageError("unknown option '" + shown + "'");
        if (!take(*row, shown, std::string(), line)) return line;
      }
    }
  }
  const BatchOptions& given = line.batch;
  // Checked before the other rules, so that a merge with, say, --reports is told that the option
  // has no place there, not that it needs --organisms.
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
        {given.doseUnit != DoseUnit::JoulePerSquareMetre, "--dose-unit"},
        {!given.convergence.empty(), "--convergence"},
        {!given.below.empty(), "--below"},
        {given.bins > 0, "--bins"},
        {given.axis != HistogramAxis::Chosen, "--axis"},
        {!given.columns.time.empty(), "--time"},
        {!given.biasAgainst.empty(), "--bias-against"}};
    // The first option present, in the order of the table above, is the one named.
    for (const auto& [present, name] : reading)
      if (present)
        return usageError(std::string("option '") + name +
                          "' reads particle files, which --merge does not");
    if (given.settingsFiles.empty()) return usageError("no results file given");
  }
  if (!given.reports.empty() && given.organisms.empty())
    return usageError("option '--reports' needs --organisms (a settings file names its report)");
  // The operands share one list, so --organisms decides what the message calls them.
  if (given.settingsFiles.empty())
    return usageError(given.organisms.empty() ? "no settings file given"
                                              : "no particle file given");
  // The position rule and the weight belong to reading by columns, which --dose switches on. With
  // both options given, the message names --split.
  if (!line.batch.byColumns && (line.batch.splitGiven || !line.batch.columns.weight.empty()))
    return usageError(std::string("option '") + (line.batch.splitGiven ? "--split" : "--weight") +
                      "' needs --dose");
  const BatchOptions& batch = line.batch;
  if (std::string fault = dependencyFault(batch); !fault.empty()) return usageError(fault);
  // Two outputs on standard output would interleave into neither.
  std::vector<std::string> onStandardOutput;
  // Pairs each output option with its file name. An output option added to the table above needs
  // its pair here too, or its "-" would go unnoticed.
  for (const auto& [option, name] :
       {std::pair{"--summary", &batch.summary}, std::pair{"--distribution", &batch.distribution},
        std::pair{"--plot", &batch.plot}, std::pair{"--report", &batch.reportPage},
        std::pair{"--json", &batch.json}, std::pair{"--convergence", &batch.convergence},
        std::pair{"--histogram", &batch.histogram}, std::pair{"--residence", &batch.residence}})
    if (*name == "-") onStandardOutput.emplace_back(option);
  // Names the first two found, in the order of the pairs: with "-" for both the plot and the
  // summary, '--summary' comes first whatever the order typed.
  if (onStandardOutput.size() > 1)
    return usageError("options '" + onStandardOutput[0] + "' and '" + onStandardOutput[1] +
                      "' cannot both be '-': standard output holds one output");
  return line;
}

bool namesSettingsFile(const std::string& name, const std::string& settings) {
  // Compares text and resolves no path: "runs/ms2.txt" is named by itself or by "ms2.txt", but not
  // by "./runs/ms2.txt". Two settings files of the same leaf in different folders both match a
  // bare leaf.
  return name == settings || name == partsOf(settings).leaf;
}

std::vector<OptionHelp> optionHelp() {
  std::vector<OptionHelp> options;
  // A flag's null value name becomes an empty text, which helpText tests for.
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

std::vector<std::string_view> usageForms() {
  // The last, empty form is the bare command, which starts the dialogue.
  return {"[OPTION]... SETTINGS...", "--organisms FILE [OPTION]... PARTICLES...",
          "--merge [OPTION]... RESULTS...", ""};
}

std::string helpText() {
  std::string text;
  for (const std::string_view form : usageForms()) {
    // Both beginnings are twelve characters wide, so the forms line up under each other.
    text += text.empty() ? "Usage: uvred" : "  or:  uvred";
    if (!form.empty()) text += " " + std::string(form);
    text += "\n";
  }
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
    // Four blanks take the place of "-q, ", so the long names start in one column.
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
    // The padding makes the line exactly indent characters long, which the loop below reads as "no
    // word on it yet".
    std::string line = "  " + names[i] + std::string(width - names[i].size() + 2, ' ');
    // names was filled from optionHelp, which follows the table row by row, so the same index
    // finds the description.
    const std::string description = optionTable[i].description;
    for (std::size_t at = 0; at < description.size();) {
      std::size_t end = description.find(' ', at);
      if (end == std::string::npos) end = description.size();
      const std::string word = description.substr(at, end - at);
      // A line may reach 80 characters: at 70, a word of 9 still fits after its blank and one of
      // 10 moves down. The first test puts a word on a line that has none, however long it is,
      // instead of leaving that line empty.
      if (line.size() > indent && line.size() + 1 + word.size() > 80) {
        text += line + "\n";
        line = std::string(indent, ' ');
      } else if (line.size() > indent) {
        line += ' ';
      }
      line += word;
      // Steps over the blank; after the last word this goes past the end and stops the loop.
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
  // The fault is expected without a line end or a program name, as both are added here.
  return "uvred: " + fault + "\nTry 'uvred --help'.\n";
}
