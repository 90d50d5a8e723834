#include "output/report_page.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "dose/red_bias.h"
#include "output/csv.h"
#include "output/xml_text.h"

namespace {

// Everything the page draws on is in it; the policy keeps a browser from
// fetching anything else should a name in it ever look like an address.
constexpr std::string_view head = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
)";

// On screen a column of readable width; in print the page's own margins
// with the paper's size left to the printer (A4 and Letter differ by 6 mm
// in width and 18 mm in height, so everything is sized to the narrower and
// shorter of the two), the wide tables in a smaller type, and no table row
// or picture cut across two sheets.
constexpr std::string_view style = R"(<style>
body { font-family: sans-serif; color: #222; margin: 2em auto; max-width: 75em; padding: 0 1em; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.15em; margin-top: 1.6em; border-bottom: 1px solid #999; }
h3 { font-size: 1em; margin: 1em 0 0.3em; }
p.about { color: #444; margin-top: 0; }
code { font-family: monospace; overflow-wrap: anywhere; }
figure { margin: 1em 0; }
figure svg { width: 100%; height: auto; display: block; }
table { border-collapse: collapse; font-size: 0.85em; margin: 0.5em 0; }
th, td { border: 1px solid #bbb; padding: 0.15em 0.4em; text-align: left; vertical-align: top; }
td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
th { background: #eee; }
td.digest { font-family: monospace; font-size: 0.9em; overflow-wrap: anywhere; }
ul.warnings li { font-family: monospace; overflow-wrap: anywhere; }
@page { margin: 12mm 11mm; }
@media print {
  body { margin: 0; max-width: none; padding: 0; font-size: 9pt; }
  h2 { break-after: avoid; }
  figure { break-inside: avoid; }
  table { font-size: 6.5pt; width: 100%; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
}
</style>
</head>
)";

std::string escaped(std::string_view text) { return xmlText(text); }

bool numeric(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e')) return false;
  return true;
}

std::string tableHtml(const std::string& name, const PageTable& table) {
  std::string html = "<table class=\"" + name + "\">\n<thead><tr>";
  for (const std::string& cell : table.header) html += "<th>" + escaped(cell) + "</th>";
  html += "</tr></thead>\n<tbody>\n";
  for (const std::vector<std::string>& row : table.rows) {
    html += "<tr>";
    for (const std::string& cell : row)
      html += (numeric(cell) ? "<td class=\"number\">" : "<td>") + escaped(cell) + "</td>";
    html += "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// A run's settings as its settings file gave them: trimmed names, the
// coefficients in their shortest form; all empty for a settings file that
// failed before its end.
std::string settingsTable(const std::vector<SummaryRow>& runs, bool study) {
  PageTable table;
  table.header = {study ? "settings or organism" : "settings",
                  "particle file",
                  "particle capacity",
                  "realization capacity",
                  "model",
                  "A",
                  "B",
                  "report file",
                  "status"};
  for (const SummaryRow& run : runs) {
    if (!run.settingsRead) {
      table.rows.push_back({run.settings, "", "", "", "", "", "", "", run.status});
      continue;
    }
    // An organism's capacities are those its particle file needs: its
    // tables were sized from it.
    table.rows.push_back(
        {run.organism.empty() ? run.settings : run.organism, run.particleFile,
         std::to_string(run.particleCapacity), std::to_string(run.realizationCapacity),
         std::to_string(static_cast<int32_t>(run.modelCode)), shortestReal(run.coefficientA),
         shortestReal(run.coefficientB), run.reportFile, run.status});
  }
  return tableHtml("settings", table);
}

std::string filesTable(const std::vector<PageParticleFile>& files) {
  std::string html =
      "<table class=\"particle-files\">\n<thead><tr><th>particle file</th><th>full path</th>"
      "<th>bytes</th><th>modified</th><th>records</th><th>SHA-256</th><th>read by</th></tr>"
      "</thead>\n<tbody>\n";
  for (const PageParticleFile& file : files) {
    std::string runs;
    for (const std::string& run : file.runs) runs += (runs.empty() ? "" : ", ") + run;
    html += "<tr><td>" + escaped(file.name) + "</td><td>" + escaped(file.path) +
            "</td><td class=\"number\">" + (file.size >= 0 ? std::to_string(file.size) : "") +
            "</td><td>" + (file.modifiedKnown ? utcTimeText(file.modified) : "unknown") +
            "</td><td class=\"number\">" + std::to_string(file.records) +
            "</td><td class=\"digest\">" +
            (file.sha256.empty() ? "not hashed: not a regular file" : escaped(file.sha256)) +
            "</td><td>" + escaped(runs) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// A table for each particle file of the completed runs on it: the RED in
// the run's unit and in mJ/cm^2, the sensitivity and, with `bias`, the RED
// bias, so that the organisms on one file stand side by side.
std::string byParticleFile(const std::vector<SummaryRow>& runs, bool bias) {
  std::vector<std::string> files;
  for (const SummaryRow& run : runs)
    if (run.figures && std::find(files.begin(), files.end(), run.particleFile) == files.end())
      files.push_back(run.particleFile);
  if (files.empty()) return "<p>No run completed.</p>\n";
  std::string html;
  for (const std::string& file : files) {
    PageTable table;
    table.header = {"settings", "RED", "unit", "RED (mJ/cm^2)", "sensitivity (mJ/cm^2 per log)"};
    if (bias) table.header.emplace_back("red_bias");
    for (const SummaryRow& run : runs) {
      if (!run.figures || run.particleFile != file) continue;
      const float red = meanRedOf(*run.figures);
      std::vector<std::string> row = {
          run.settings, shortestReal(red), redUnitText(run.modelCode),
          shortestReal(static_cast<float>(redInMilliJoules(red, run.modelCode))),
          sensitivityOfRow(run) ? shortestReal(*sensitivityOfRow(run)) : ""};
      if (bias) row.push_back(run.redBias ? shortestReal(*run.redBias) : "");
      table.rows.push_back(std::move(row));
    }
    html += "<h3>" + escaped(file) + "</h3>\n" + tableHtml("by-particle-file", table);
  }
  return html;
}

// The picture's document without its XML declaration, which has no place
// inside an HTML document.
std::string inlineSvg(const std::string& svg) {
  const std::size_t start = svg.find("<svg");
  return start == std::string::npos ? std::string() : svg.substr(start);
}

}  // namespace

std::string reportPageHtml(const ReportPage& page) {
  std::string html(head);
  html += "<title>" + escaped("RED validation report: " + page.version) + "</title>\n";
  html += style;
  html += "<body>\n<h1>Reduction equivalent dose of " + std::to_string(page.runs.size()) +
          (page.runs.size() == 1 ? " run" : " runs") + "</h1>\n";
  html += "<p class=\"about\">Written by " + escaped(page.version) + " from <code>" +
          escaped(page.commandLine) + "</code></p>\n";

  PageTable summary;
  summary.header = summaryHeaderFields(page.summaryColumns);
  for (const SummaryRow& run : page.runs)
    summary.rows.push_back(summaryFields(run, page.summaryColumns));
  html += "<h2>Summary</h2>\n" + tableHtml("summary", summary);
  html += "<h2>RED, sensitivity and bias by particle file</h2>\n" +
          byParticleFile(page.runs, page.summaryColumns.redBias);
  if (!page.convergence.header.empty()) {
    html += "<h2>Particle-count precision</h2>\n<ul class=\"particles-needed\">\n";
    for (const std::string& sentence : page.particlesNeeded)
      html += "<li>" + escaped(sentence) + "</li>\n";
    html += "</ul>\n" + tableHtml("convergence", page.convergence);
  }
  html += "<h2>Dose distribution</h2>\n<figure>\n" + inlineSvg(page.pictureSvg) + "</figure>\n";
  html += "<h2>Warnings</h2>\n";
  if (page.warnings.empty()) {
    html += "<p class=\"warnings\">The batch gave no warning.</p>\n";
  } else {
    html += "<ul class=\"warnings\">\n";
    for (const std::string& warning : page.warnings) html += "<li>" + escaped(warning) + "</li>\n";
    html += "</ul>\n";
  }
  html += "<h2>Settings of each run</h2>\n" + settingsTable(page.runs, page.summaryColumns.study);
  html += "<h2>Particle files</h2>\n" + filesTable(page.files);
  html += "<h2>Dose distribution table</h2>\n";
  if (!page.distributionNote.empty()) html += "<p>" + escaped(page.distributionNote) + "</p>\n";
  html += tableHtml("distribution", page.distribution);
  return html + "</body>\n</html>\n";
}

std::string commandLineText(const std::string& program, const std::vector<std::string>& arguments) {
  constexpr std::string_view plain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./=:,+@%";
  std::string text = program;
  for (const std::string& argument : arguments) {
    text += ' ';
    if (!argument.empty() && argument.find_first_not_of(plain) == std::string::npos) {
      text += argument;
      continue;
    }
    text += '\'';
    for (const char c : argument) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    text += '\'';
  }
  return text;
}

std::string utcTimeText(long long seconds) {
  // The civil date of a day count from 1970-01-01, in the proleptic
  // Gregorian calendar, by eras of 400 years.
  constexpr long long secondsPerDay = 86400;
  long long days = seconds / secondsPerDay;
  long long rest = seconds % secondsPerDay;
  if (rest < 0) rest += secondsPerDay, --days;
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long shiftedMonth = (5 * dayOfYear + 2) / 153;
  const long long day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const long long month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  const auto two = [](long long value) {
    return std::string(value < 10 ? "0" : "") + std::to_string(value);
  };
  return std::to_string(year) + "-" + two(month) + "-" + two(day) + " " + two(rest / 3600) + ":" +
         two(rest / 60 % 60) + ":" + two(rest % 60) + " UTC";
}
