/*
 * Turns a study's results into JSON text and reads such text back into StudyResults. Writing
 * builds from the bottom up: small functions give the text of numbers, lists and objects, and
 * studyText joins them into one study object, which resultsJson wraps with a format name, a
 * version and a SHA-256 of the study's exact bytes. Reading checks these three in that order
 * before it takes anything from the study, then fills the particle files and after them the runs,
 * which point at files by index. Both halves rely on the same member names and the same order of
 * numbers in a row.
 */
#include "run/results_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "base/sha256.h"
#include "input/json_value.h"
#include "input/number_token.h"
#include "output/csv.h"

namespace {

// Written into each results file and compared letter for letter on reading, so a change here makes
// the files already written unreadable.
constexpr const char* formatName = "uvred results";

// ---- writing -------------------------------------------------------------

std::string number(float value) { return std::isfinite(value) ? shortestReal(value) : "null"; }
// JSON cannot express NaN or infinity, so a value that is not finite becomes null. The reader
// turns null back into NaN for the means of a distribution; other numbers it requires are refused
// when they are null.
std::string number(double value) { return std::isfinite(value) ? shortestReal(value) : "null"; }
// A 32-bit integer converts equally well to float, double and int64_t, so passing one directly is
// ambiguous and does not compile. Callers widen it first with int64_t{...}, whose braces also
// reject a narrowing conversion.
std::string number(int64_t value) { return std::to_string(value); }
std::string text(const std::string& value) { return jsonString(value); }

// `write` must return finished JSON text for one item, as nothing is quoted or escaped here. Items
// 1 and 2 give "[1, 2]", and no items give "[]".
template <typename Item, typename Write>
std::string list(const std::vector<Item>& items, Write write) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i > 0 ? ", " : "") + write(items[i]);
  return out + "]";
}

std::string texts(const std::vector<std::string>& items) {
  return list(items, [](const std::string& item) { return text(item); });
}

// One object, a member a line at `indent`.
class ObjectText {
 public:
  // The indent is that of the closing brace, and members stand two spaces further in. An object
  // nested as a member's value is therefore built with indent + 2, which puts its closing brace
  // under the member's name. It must not be negative, since it is cast to an unsigned size.
  explicit ObjectText(int indent) : indent_(static_cast<std::size_t>(indent)) {}
  // The value goes in as it is and must already be JSON text; the name alone is quoted here. An
  // empty out_ marks the first member, which opens the brace instead of adding a comma. Members
  // keep the order of the calls.
  ObjectText& add(const std::string& name, const std::string& value) {
    out_ +=
        (out_.empty() ? "{\n" : ",\n") + std::string(indent_ + 2, ' ') + text(name) + ": " + value;
    return *this;
  }
  // Leaves out_ untouched and adds the closing brace to a copy. Without members no brace was
  // opened, hence the separate "{}".
  std::string done() const {
    return out_.empty() ? "{}" : out_ + "\n" + std::string(indent_, ' ') + "}";
  }

 private:
  std::size_t indent_;
  std::string out_;
};

std::string countsText(const FileCounts& counts, int indent) {
  ObjectText object(indent);
  object.add("origin", number(counts.grid.origin))
      .add("width", number(counts.grid.width))
      .add("first", number(counts.first))
      .add("counts", list(counts.counts, [](int64_t c) { return number(c); }));
  // Left out when there are no weights, which the reader takes as an empty list.
  if (!counts.weights.empty())
    object.add("weights", list(counts.weights, [](double w) { return number(w); }));
  return object.done();
}

// A file that was not described gives null, which the reader takes for a missing distribution and
// so leaves `described` unset. Each row is a bare array of ten numbers without names, so their
// order here must match the table of fields in Reader::file.
std::string distributionText(const StudyFile& file, int indent) {
  if (!file.described) return "null";
  const auto rowText = [](const DoseDistribution& row) {
    return "[" + number(row.particles) + ", " + number(row.min) + ", " + number(row.p05) + ", " +
           number(row.p10) + ", " + number(row.p25) + ", " + number(row.p50) + ", " +
           number(row.p75) + ", " + number(row.p90) + ", " + number(row.p95) + ", " +
           number(row.max) + "]";
  };
  std::string rows = "[";
  for (std::size_t i = 0; i < file.rows.size(); ++i)
    rows += std::string(i > 0 ? "," : "") + "\n" +
            std::string(static_cast<std::size_t>(indent) + 4, ' ') + rowText(file.rows[i]);
  rows += "]";
  ObjectText means(indent + 2);
  // The means stand outside the rows, one list for each dose unit that has them. A unit without
  // means is left out rather than written as an empty list, because the reader wants exactly one
  // mean per row from each list it finds.
  for (const DoseUnit unit :
       {DoseUnit::JoulePerSquareMetre, DoseUnit::MilliJoulePerSquareCentimetre})
    if (!meansIn(file, unit).empty())
      means.add(doseUnitText(unit), list(meansIn(file, unit), [](double m) { return number(m); }));
  ObjectText object(indent);
  object.add("weighted", file.weighted ? "true" : "false")
      .add("weight", number(file.weight))
      .add("rows", rows)
      .add("means", means.done());
  return object.done();
}

std::string histogramText(const StudyFile& file, int indent) {
  if (!file.histogram) return "null";
  const CountedFile& counted = *file.histogram;
  ObjectText object(indent);
  object.add("lowest", number(counted.lowest))
      .add("highest", number(counted.highest))
      .add("linear", countsText(counted.linear, indent + 2))
      .add("logarithmic",
           counted.logarithmic ? countsText(*counted.logarithmic, indent + 2) : "null");
  return object.done();
}

// These rows hold seven numbers, not the ten of a distribution: particles, min, p10, p50, p90, max
// and mean.
std::string residenceText(const StudyFile& file, int indent) {
  ObjectText object(indent);
  object.add("column", text(file.timeColumn));
  std::string rows = "[";
  for (std::size_t i = 0; i < file.residence.size(); ++i) {
    const DoseDistribution& row = file.residence[i];
    rows += std::string(i > 0 ? "," : "") + "\n" +
            std::string(static_cast<std::size_t>(indent) + 4, ' ') + "[" + number(row.particles) +
            ", " + number(row.min) + ", " + number(row.p10) + ", " + number(row.p50) + ", " +
            number(row.p90) + ", " + number(row.max) + ", " + number(row.mean) + "]";
  }
  object.add("rows", rows + "]");
  return object.done();
}

std::string fileText(const StudyFile& file, int indent) {
  const PageParticleFile& shown = file.shown;
  ObjectText object(indent);
  object.add("name", text(shown.name))
      .add("path", text(shown.path))
      .add("size", shown.size >= 0 ? number(int64_t{shown.size}) : "null")
      .add("modified", shown.modifiedKnown ? number(int64_t{shown.modified}) : "null")
      .add("modified_utc", shown.modifiedKnown ? text(utcTimeText(shown.modified)) : "null")
      .add("records", number(shown.records))
      .add("sha256", shown.sha256.empty() ? "null" : text(shown.sha256))
      .add("dose_unit", text(doseUnitText(file.stored)))
      .add("dose_column", text(file.doseColumn))
      .add("weight_column", text(file.weightColumn))
      .add("split", text(file.split))
      .add("warnings", texts(file.warnings))
      .add("distribution", distributionText(file, indent + 2))
      .add("histogram", histogramText(file, indent + 2));
  if (!file.timeColumn.empty()) object.add("residence", residenceText(file, indent + 2));
  return object.done();
}

std::string neededText(const std::optional<ParticlesNeeded>& needed) {
  return needed ? number(needed->perRealization) : "null";
}

// The figures that need a summary are null at a level without one, while the delta figures are
// written at every level and become null only when they are not finite.
std::string convergenceText(const RunConvergence& figures, int indent) {
  const Convergence& convergence = figures.convergence;
  std::string levels = "[";
  for (std::size_t i = 0; i < convergence.levels.size(); ++i) {
    const ConvergenceLevel& level = convergence.levels[i];
    const std::optional<RunSummary>& summary = level.summary;
    ObjectText row(indent + 4);
    row.add("halvings", number(int64_t{level.level}))
        .add("particles", number(level.particles))
        .add("mean_red", number(level.meanRed))
        .add("sd_red", summary ? number(summary->standardDeviation) : "null")
        .add("ci95", summary ? number(summary->halfWidth) : "null")
        .add("t_exact", summary ? number(level.tExact) : "null")
        .add("ci95_exact", summary ? number(level.ci95Exact) : "null")
        .add("delta_sd", number(level.deltaSd))
        .add("delta_se", number(level.deltaSe))
        .add("delta_ci95", number(level.deltaCi95));
    levels += std::string(i > 0 ? ", " : "") + row.done();
  }
  ObjectText object(indent);
  object.add("precision", number(convergence.precision))
      .add("particles_needed", neededText(convergence.needed))
      .add("particles_needed_delta", neededText(convergence.neededByDelta))
      .add("levels", levels + "]");
  if (const std::optional<BootstrapInterval>& bootstrap = figures.bootstrap) {
    ObjectText interval(indent + 2);
    interval.add("replicates", number(int64_t{bootstrap->replicates}))
        .add("seed", std::to_string(bootstrap->seed))
        .add("low", number(bootstrap->low))
        .add("high", number(bootstrap->high))
        .add("se", number(bootstrap->standardError));
    object.add("bootstrap", interval.done());
  }
  return object.done();
}

std::string belowText(const StudyRun& run, int indent) {
  std::string rows = "[";
  for (std::size_t i = 0; i < run.below.size(); ++i)
    rows += std::string(i > 0 ? "," : "") + "\n" +
            std::string(static_cast<std::size_t>(indent) + 4, ' ') +
            list(run.below[i], [](double f) { return number(f); });
  ObjectText object(indent);
  object.add("doses", list(run.belowDoses, [](double d) { return number(d); }))
      .add("fractions", rows + "]");
  return object.done();
}

// A run points at its particle file by its index in the study's list, or null when it has none.
// The members unit and sensitivity are worked out from other fields of the row as they are
// written, and the reader does not take them back.
std::string runText(const StudyRun& run, int indent) {
  const SummaryRow& row = run.row;
  ObjectText object(indent);
  object.add("settings", text(row.settings))
      .add("organism", text(row.organism))
      .add("settings_read", row.settingsRead ? "true" : "false")
      .add("particle_file", text(row.particleFile))
      .add("file", run.file ? number(static_cast<int64_t>(*run.file)) : "null")
      .add("report_file", text(row.reportFile))
      .add("particle_capacity", number(int64_t{row.particleCapacity}))
      .add("realization_capacity", number(int64_t{row.realizationCapacity}))
      .add("model", number(int64_t{static_cast<int32_t>(row.modelCode)}))
      .add("A", number(row.coefficientA))
      .add("B", number(row.coefficientB))
      .add("unit", text(row.settingsRead ? redUnitText(row.modelCode) : ""))
      .add("dose_unit", text(row.doseUnit))
      .add("dose_column", text(row.doseColumn))
      .add("weight_column", text(row.weightColumn))
      .add("split", text(row.split))
      .add("status", text(row.status))
      .add("warnings", texts(run.warnings));
  // The member "realizations" exists only for a run with figures, and its presence is what tells
  // the reader that the run completed; the status text plays no part in that.
  if (row.figures) {
    std::string realizations = "[";
    // Counts and REDs are parallel lists walked by the length of `reds`, so `counts` must be at
    // least as long.
    for (std::size_t r = 0; r < run.reds.size(); ++r)
      realizations += std::string(r > 0 ? "," : "") + "\n" +
                      std::string(static_cast<std::size_t>(indent) + 4, ' ') +
                      "{\"particles\": " + number(int64_t{run.counts[r]}) +
                      ", \"red\": " + number(run.reds[r]) + "}";
    object.add("realizations", realizations + "]");
    const std::optional<RunSummary>& summary = row.figures->summary;
    // A run without a summary gives its first RED as the mean, with null for the spread figures.
    object.add("mean", number(summary ? summary->meanRed : row.figures->firstRed))
        .add("sd", summary ? number(summary->standardDeviation) : "null")
        .add("se", summary ? number(summary->standardError) : "null")
        .add("t", summary ? number(summary->tValue) : "null")
        .add("ci95", summary ? number(summary->halfWidth) : "null");
    const std::optional<float> sensitivity = sensitivityOfRow(row);
    object.add("sensitivity", sensitivity ? number(*sensitivity) : "null");
    // Three cases stay apart: no member when the bias was not asked for, null when it was asked
    // for but there is none, and otherwise the number.
    if (run.redBiasAsked) object.add("red_bias", row.redBias ? number(*row.redBias) : "null");
    if (run.convergence) object.add("convergence", convergenceText(*run.convergence, indent + 2));
    if (!run.belowDoses.empty()) object.add("below", belowText(run, indent + 2));
  }
  return object.done();
}

std::string studyText(const StudyResults& results) {
  std::string files = "[";
  for (std::size_t i = 0; i < results.files.size(); ++i)
    files += std::string(i > 0 ? ", " : "") + fileText(results.files[i], 4);
  std::string runs = "[";
  for (std::size_t i = 0; i < results.runs.size(); ++i)
    runs += std::string(i > 0 ? ", " : "") + runText(results.runs[i], 4);
  // The indent of 2 fits the place that resultsJson gives this object, as a member of the
  // outermost one; the files and runs inside it are therefore built at 4.
  ObjectText study(2);
  study.add("program", text(results.version))
      .add("command_line", texts(results.arguments))
      .add("warnings", texts(results.warnings))
      .add("particle_files", files + "]")
      .add("runs", runs + "]");
  return study.done();
}

// Writer and reader both take their digest here, over raw text. Even a change of spacing inside
// the study gives another digest, although the JSON would mean the same.
std::string digestOf(const std::string& bytes) {
  Sha256 hash;
  addBytes(hash, bytes.data(), bytes.size());
  return finishedDigest(hash);
}

// ---- reading -------------------------------------------------------------

class Reader {
 public:
  explicit Reader(const std::string& path) : path_(path) {}

  // Every complaint about the content ends here, with the position of the value at fault. It never
  // returns, which is why a function such as unit() may end in a call to it without a return
  // statement.
  [[noreturn]] void fault(const JsonValue& at, const std::string& what) const {
    throw FatalError{FailureKind::ValueSyntaxError, path_, what, at.line, at.column};
  }

  // Gives a member that must exist and be of one kind. A null member fails as the wrong kind, so
  // for members that may be null the callers ask has() first.
  const JsonValue& member(const JsonValue& object, const char* name, JsonKind kind,
                          const char* kindName) const {
    if (object.kind != JsonKind::Object) fault(object, "an object is expected here");
    const JsonValue* value = object.member(name);
    if (value == nullptr) fault(object, std::string("the member \"") + name + "\" is missing");
    if (value->kind != kind)
      fault(*value, std::string("the member \"") + name + "\" is not " + kindName);
    return *value;
  }
  // Null and missing count as the same, which lets the writer use either for an absent value. The
  // kind of `object` is not checked here: callers have by then read a required member of it or
  // checked it themselves.
  bool has(const JsonValue& object, const char* name) const {
    const JsonValue* value = object.member(name);
    return value != nullptr && value->kind != JsonKind::Null;
  }

  std::string string(const JsonValue& object, const char* name) const {
    return member(object, name, JsonKind::String, "a string").text;
  }
  // True and false are two separate kinds in JsonKind, so member(), which compares with a single
  // kind, cannot serve here.
  bool boolean(const JsonValue& object, const char* name) const {
    const JsonValue* value = object.member(name);
    if (value == nullptr || (value->kind != JsonKind::True && value->kind != JsonKind::False))
      fault(value != nullptr ? *value : object,
            std::string("the member \"") + name + "\" is not true or false");
    return value->kind == JsonKind::True;
  }
  const JsonValue& array(const JsonValue& object, const char* name) const {
    return member(object, name, JsonKind::Array, "an array");
  }

  template <typename Value, typename Convert>
  Value converted(const JsonValue& value, Convert convert, const char* what) const {
    if (value.kind != JsonKind::Number)
      fault(value, std::string("a number is expected (") + what + ")");
    // The scanner is given a pointer and no length, so the digits are copied and followed by a
    // line end to mark where the number stops.
    const std::string digits = value.text + '\n';
    const NumberToken token = scanNumberToken(digits.data());
    Value result{};
    // The conversion runs only on a token that scanned without fault; either failure gives the
    // same message.
    if (token.fault != TokenFault::None || convert(token, result) != TokenFault::None)
      fault(value, "\"" + value.text + "\" is no " + what);
    return result;
  }
  // Converted by toFloat from the digits themselves; going through real() and narrowing the result
  // would round a second time.
  float single(const JsonValue& value) const { return converted<float>(value, toFloat, "float"); }
  double real(const JsonValue& value) const { return converted<double>(value, toDouble, "double"); }
  // Works on the digits and not through a double, which cannot hold every 64-bit integer exactly.
  // A fraction or an exponent is refused even where the value is whole, as in 2.0 or 1e3.
  int64_t integer(const JsonValue& value) const {
    if (value.kind != JsonKind::Number || value.text.find_first_of(".eE") != std::string::npos)
      fault(value, "a whole number is expected");
    int64_t result = 0;
    const bool negative = value.text[0] == '-';
    for (std::size_t i = negative ? 1 : 0; i < value.text.size(); ++i) {
      // Checked before the multiplication, so that the next step cannot overflow. The largest
      // value let through is 922337203685477579, which with a last digit of 9 gives
      // 9223372036854775799, still below INT64_MAX.
      if (result > (INT64_MAX - 9) / 10) fault(value, "\"" + value.text + "\" is too large");
      result = result * 10 + (value.text[i] - '0');
    }
    return negative ? -result : result;
  }
  float single(const JsonValue& object, const char* name) const {
    return single(member(object, name, JsonKind::Number, "a number"));
  }
  int64_t integer(const JsonValue& object, const char* name) const {
    return integer(member(object, name, JsonKind::Number, "a number"));
  }
  double real(const JsonValue& object, const char* name) const {
    return real(member(object, name, JsonKind::Number, "a number"));
  }
  std::vector<std::string> strings(const JsonValue& object, const char* name) const {
    std::vector<std::string> out;
    for (const JsonValue& item : array(object, name).items) {
      if (item.kind != JsonKind::String) fault(item, "a string is expected");
      out.push_back(item.text);
    }
    return out;
  }

  DoseUnit unit(const JsonValue& object, const char* name) const {
    const std::string value = string(object, name);
    if (value == "J/m^2") return DoseUnit::JoulePerSquareMetre;
    if (value == "mJ/cm^2") return DoseUnit::MilliJoulePerSquareCentimetre;
    // string() has already found the member, so the pointer is not null here.
    fault(*object.member(name), "\"" + value + "\" is neither J/m^2 nor mJ/cm^2");
  }

  FileCounts counts(const JsonValue& object) const {
    FileCounts counts;
    counts.grid.origin = real(object, "origin");
    counts.grid.width = real(object, "width");
    counts.first = integer(object, "first");
    for (const JsonValue& item : array(object, "counts").items)
      counts.counts.push_back(integer(item));
    if (has(object, "weights"))
      for (const JsonValue& item : array(object, "weights").items)
        counts.weights.push_back(real(item));
    return counts;
  }

  StudyFile file(const JsonValue& object) const {
    StudyFile file;
    PageParticleFile& shown = file.shown;
    shown.name = string(object, "name");
    shown.path = string(object, "path");
    // A size of -1 stands for unknown, and fileText writes any negative size as null, so the two
    // agree.
    shown.size = has(object, "size") ? integer(object, "size") : -1;
    shown.modifiedKnown = has(object, "modified");
    if (shown.modifiedKnown) shown.modified = integer(object, "modified");
    shown.records = integer(object, "records");
    if (has(object, "sha256")) shown.sha256 = string(object, "sha256");
    file.stored = unit(object, "dose_unit");
    file.doseColumn = string(object, "dose_column");
    file.weightColumn = string(object, "weight_column");
    file.split = string(object, "split");
    file.warnings = strings(object, "warnings");
    if (has(object, "distribution")) {
      const JsonValue& distribution = member(object, "distribution", JsonKind::Object, "an object");
      file.described = true;
      file.weighted = boolean(distribution, "weighted");
      file.weight = real(distribution, "weight");
      for (const JsonValue& row : array(distribution, "rows").items) {
        if (row.kind != JsonKind::Array || row.items.size() != 10)
          fault(row,
                "a row of ten numbers is expected: particles, min, p05, p10, p25, p50, p75, "
                "p90, p95, max");
        DoseDistribution d;
        d.particles = integer(row.items[0]);
        // The fields in the order in which distributionText writes them after the particle count.
        // The loop takes item k + 1 for field k: item 1 goes to min and item 9 to max. Another
        // percentile needs a change to this table, the 9, the row length of 10, the message and
        // the writer.
        float* const at[] = {&d.min, &d.p05, &d.p10, &d.p25, &d.p50,
                             &d.p75, &d.p90, &d.p95, &d.max};
        for (std::size_t k = 0; k < 9; ++k) *at[k] = single(row.items[k + 1]);
        file.rows.push_back(d);
      }
      const JsonValue& means = member(distribution, "means", JsonKind::Object, "an object");
      for (const DoseUnit u :
           {DoseUnit::JoulePerSquareMetre, DoseUnit::MilliJoulePerSquareCentimetre}) {
        if (!has(means, doseUnitText(u))) continue;
        const JsonValue& values = array(means, doseUnitText(u));
        // Means and rows are matched by position, so a list of another length would give rows the
        // wrong mean or none. The rows must therefore be read before this.
        if (values.items.size() != file.rows.size())
          fault(values, "a mean is expected for each row");
        for (const JsonValue& item : values.items)
          meansIn(file, u).push_back(item.kind == JsonKind::Null ? NAN : real(item));
      }
    }
    if (has(object, "histogram")) {
      const JsonValue& histogram = member(object, "histogram", JsonKind::Object, "an object");
      CountedFile counted;
      counted.lowest = single(histogram, "lowest");
      counted.highest = single(histogram, "highest");
      counted.linear = counts(member(histogram, "linear", JsonKind::Object, "an object"));
      if (has(histogram, "logarithmic"))
        counted.logarithmic =
            counts(member(histogram, "logarithmic", JsonKind::Object, "an object"));
      file.histogram = std::move(counted);
    }
    return file;
  }

  // `files` is the number of particle files already read, and the run's index must lie below it:
  // with 3 files, 0 to 2 are accepted.
  StudyRun run(const JsonValue& object, std::size_t files) const {
    StudyRun run;
    SummaryRow& row = run.row;
    row.settings = string(object, "settings");
    row.organism = string(object, "organism");
    row.settingsRead = boolean(object, "settings_read");
    row.particleFile = string(object, "particle_file");
    if (has(object, "file")) {
      const int64_t file = integer(object, "file");
      if (file < 0 || static_cast<std::size_t>(file) >= files)
        fault(*object.member("file"), "the run's file is none of the particle files");
      run.file = static_cast<std::size_t>(file);
    }
    row.reportFile = string(object, "report_file");
    row.modelCode = static_cast<ModelCode>(integer(object, "model"));
    row.coefficientA = single(object, "A");
    row.coefficientB = single(object, "B");
    row.doseUnit = string(object, "dose_unit");
    row.doseColumn = string(object, "dose_column");
    row.weightColumn = string(object, "weight_column");
    row.split = string(object, "split");
    row.status = string(object, "status");
    run.warnings = strings(object, "warnings");
    row.particleCapacity = static_cast<int32_t>(integer(object, "particle_capacity"));
    row.realizationCapacity = static_cast<int32_t>(integer(object, "realization_capacity"));
    // Without realizations the run did not complete. It returns with its row and warnings but no
    // figures.
    if (!has(object, "realizations")) return run;
    RedFigures figures;
    for (const JsonValue& realization : array(object, "realizations").items) {
      run.counts.push_back(static_cast<int32_t>(integer(realization, "particles")));
      run.reds.push_back(single(realization, "red"));
    }
    // Must come before the first count and RED are used below, as an empty list has neither.
    if (run.reds.empty()) fault(object, "a completed run without realizations");
    figures.realizations = static_cast<int32_t>(run.reds.size());
    // Totals and extremes are not in the file but worked out again from the counts. Starting both
    // extremes at the first count needs no sentinel: counts of 4, 3 and 5 end with a minimum of 3
    // and a maximum of 5.
    figures.minParticles = figures.maxParticles = run.counts[0];
    for (const int32_t count : run.counts) {
      figures.particles += count;
      figures.minParticles = std::min(figures.minParticles, count);
      figures.maxParticles = std::max(figures.maxParticles, count);
    }
    figures.firstRed = run.reds[0];
    // One realization has no spread, so the writer's nulls for sd, se, t and ci95 are not read in
    // that case. From two realizations on, all five members must be numbers.
    if (run.reds.size() >= 2) {
      RunSummary summary;
      summary.realizations = figures.realizations;
      summary.meanRed = single(object, "mean");
      summary.standardDeviation = single(object, "sd");
      summary.standardError = single(object, "se");
      summary.tValue = single(object, "t");
      summary.halfWidth = single(object, "ci95");
      figures.summary = summary;
    }
    row.figures = figures;
    return run;
  }

 private:
  // A reference, not a copy: the string given to the constructor must outlive the reader, so a
  // temporary must not be passed.
  const std::string& path_;
};

// The file's bytes read straight into the string, sized from the file
// where it has a size: a merge reads a thousand files of a few kilobytes,
// and a fixed block of a megabyte, zeroed and given back for each, cost
// more than all the parsing.
std::string wholeFile(const std::string& name, const std::string& path) {
  // A failed open returns the system's error number negated, and the sign is turned back for the
  // message.
  const int fd = os::openForReading(name);
  if (fd < 0) throw openFailure(-fd, path);
  constexpr std::size_t smallestRoom = std::size_t{1} << 16;
  const long long size = os::fileSize(fd);
  // A file of 100000 bytes gets 100001, and one of 3000 gets the minimum of 65536. Where no size
  // is known the minimum is the start, and the loop doubles it as needed.
  std::string bytes(std::max(smallestRoom, size > 0 ? static_cast<std::size_t>(size) + 1 : 0),
                    '\0');
  std::size_t used = 0;
  // Reads may return less than was asked for, so the loop goes on until one returns 0. The string
  // has to grow as soon as it is full: a read into no room would also return 0 and pass for the
  // end of the file.
  for (;;) {
    // One byte of room is left over at the file's size, so that the read
    // that finds the end needs no second string.
    if (used == bytes.size()) bytes.resize(2 * bytes.size());
    const long got = os::readSome(fd, bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      (void)os::closeFile(fd);
      throw FatalError{FailureKind::ReadFailure, path, os::errorText(static_cast<int>(-got))};
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  (void)os::closeFile(fd);
  // Cuts off the unused zero bytes, which would otherwise reach the JSON parser as content.
  bytes.resize(used);
  return bytes;
}

}  // namespace

// The study's text is made once and used both for the digest and for the file, so the two cannot
// differ. The digest stands beside the study and not in it, since it cannot cover itself.
std::string resultsJson(const StudyResults& results) {
  const std::string study = studyText(results);
  return "{\n  \"format\": " + text(formatName) +
         ",\n  \"version\": " + std::to_string(resultsFileVersion) + ",\n  \"study\": " + study +
         ",\n  \"sha256\": " + text(digestOf(study)) + "\n}\n";
}

// The file is opened by the name as given, while messages show its full path.
StudyResults readResultsFile(const std::string& name) {
  const std::string path = fullPathOf(name);
  return parseResults(wholeFile(name, path), path);
}

StudyResults parseResults(const std::string& bytes, const std::string& path) {
  const JsonValue document = parseJson(bytes, path);
  const Reader reader(path);
  // The kind is tested first, so that members are looked up only in an object.
  if (document.kind != JsonKind::Object || document.member("format") == nullptr ||
      document.member("format")->text != formatName)
    reader.fault(document,
                 "this is no results file of uvred (--json): it has no member \"format\" "
                 "of \"uvred results\"");
  // The version is settled before the study is touched, so a file of another version gets the
  // advice on merging and not a complaint about some member.
  const int64_t version = reader.integer(document, "version");
  if (version != resultsFileVersion)
    reader.fault(*document.member("version"),
                 "a results file of version " + std::to_string(version) +
                     "; this uvred reads version " + std::to_string(resultsFileVersion) +
                     ": merge it with the uvred that wrote it");
  const JsonValue& study = reader.member(document, "study", JsonKind::Object, "an object");
  const std::string digest = reader.string(document, "sha256");
  // Hashes the study's own slice of the input, not a rewritten form, so it must match byte for
  // byte what resultsJson hashed. This comes before any member of the study is read.
  if (digest != digestOf(bytes.substr(study.begin, study.end - study.begin)))
    reader.fault(study,
                 "the results file was changed after uvred wrote it: its study does not "
                 "match its sha256; write it again with --json rather than edit it");
  StudyResults results;
  results.version = reader.string(study, "program");
  results.arguments = reader.strings(study, "command_line");
  results.warnings = reader.strings(study, "warnings");
  for (const JsonValue& file : reader.array(study, "particle_files").items)
    results.files.push_back(reader.file(file));
  // Runs after files, because each run's index is checked against the number of files read. Both
  // lists keep the file's order, on which those indexes depend.
  for (const JsonValue& run : reader.array(study, "runs").items)
    results.runs.push_back(reader.run(run, results.files.size()));
  return results;
}
