/*
 * Builds the batch's results into one self-contained HTML document. reportPageHtml sets the order
 * of the sections; for most of them a helper turns the runs into a PageTable of finished text
 * cells, which pageTableHtml escapes and cuts to the sheet's width. The few pieces of HTML made by
 * hand escape their own text. Doses and REDs are converted to the page's one unit on the way, and
 * a figure that does not exist becomes an empty cell, so rows keep the length of their headings.
 * Two helpers at the end write the command line and the time for the page.
 */
#include "output/report_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dose/red_bias.h"
#include "output/convergence_table.h"
#include "output/csv.h"
#include "output/distribution_table.h"
#include "output/figure_text.h"
#include "output/model_equation.h"
#include "output/page_table.h"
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
// with the paper's size left to the printer, every text at 9 pt or more, no
// table row or part of the picture cut across two sheets and a table's
// headings again on each sheet. The tables' blocks of columns are cut for
// the narrower of A4 and Letter with these margins and this size
// (page_table.cpp), so none reaches past the margin; the picture is drawn
// for the same width and printed across it (dose_picture.h), which brings
// its smallest text to 9 pt.
constexpr std::string_view style = R"(<style>
body { font-family: sans-serif; color: #222; margin: 2em auto; max-width: 75em; padding: 0 1em; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.15em; margin-top: 1.6em; border-bottom: 1px solid #999; }
h3 { font-size: 1em; margin: 1em 0 0.3em; }
p.about, p.made { color: #444; margin: 0.2em 0; }
code { font-family: monospace; overflow-wrap: anywhere; }
figure { margin: 1em 0; }
figure svg { width: 100%; max-width: 840px; height: auto; display: block; }
table { border-collapse: collapse; margin: 0.5em 0 0.8em; }
th, td { border: 1px solid #bbb; padding: 0.15em 0.4em; text-align: left; vertical-align: top; }
th { background: #eee; font-weight: bold; }
td { overflow-wrap: anywhere; }
td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; overflow-wrap: normal; }
table.particle-file th { width: 11em; }
td.digest { font-family: monospace; }
ul.warnings li { font-family: monospace; overflow-wrap: anywhere; }
@page { margin: 12mm 11mm; }
@media print {
  body { margin: 0; max-width: none; padding: 0; font-size: 9pt; }
  h1 { font-size: 14pt; }
  h2 { font-size: 11pt; break-after: avoid; }
  h3 { font-size: 10pt; break-after: avoid; }
  figure svg { max-width: none; break-inside: avoid; }
  table.particle-file { break-inside: avoid; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
}
</style>
</head>
)";

std::string escaped(std::string_view text) { return xmlText(text); }

// The name of a run in the page's tables: its organism in a study, else
// its settings file.
std::string runName(const SummaryRow& run) {
  return run.organism.empty() ? run.settings : run.organism;
}

// No unit where the settings were not read or the model code is no model; the tables then leave
// the run's RED figures out, as there is nothing to convert from.
std::optional<DoseUnit> redUnitOfRun(const SummaryRow& run) {
  if (!run.settingsRead) return std::nullopt;
  return redUnitOf(run.modelCode);
}

// A RED figure of the run in the page's unit, to five significant digits.
std::string inPageUnit(double value, DoseUnit from, DoseUnit page) {
  // With 1 mJ/cm² = 10 J/m², a RED of 400 J/m² becomes 40 on a page in mJ/cm²; where both units
  // are the same the value stays as it is.
  return significantText(convertDose(value, from, page));
}

std::string withUnit(const std::string& heading, DoseUnit unit) {
  return heading + " (" + unitSymbol(unit) + ")";
}

// Said under a table whose figures include a run's converted from the other
// unit, so that no figure on the page differs silently from its report's.
std::string conversionNote(const ReportPage& page) {
  for (const SummaryRow& run : page.runs) {
    const std::optional<DoseUnit> unit = redUnitOfRun(run);
    // The first such run is enough: the page deals in two units, so the runs that are not in the
    // page's unit share the other one. Runs without figures do not count, as they show nothing
    // converted.
    if (run.figures && unit && *unit != page.unit)
      return "<p class=\"note\">The REDs and doses of runs in " + unitSymbol(*unit) +
             " are shown here in " + unitSymbol(page.unit) + " (1 mJ/cm² = 10 J/m²); their " +
             "report files and the CSV tables hold them in " + unitSymbol(*unit) + ".</p>\n";
  }
  return "";
}

// Headings and cells are added in two separate places under the same flags of page.columns. A
// column added to one must be added to the other at the same position, or the figures after it
// stand under the wrong headings.
PageTable summaryTable(const ReportPage& page) {
  PageTable table;
  table.name = "summary";
  table.headings = {page.columns.study ? "organism" : "settings file"};
  if (page.columns.study) table.headings.emplace_back("particle file");
  // Taken before the other headings are added: one column for a plain batch, two in a study, where
  // organism and particle file together name a row. Blocks of a wide table each repeat these.
  table.keyColumns = table.headings.size();
  table.headings.insert(
      table.headings.end(),
      {"realizations", "particles", "fewest particles in a realization",
       "most particles in a realization", withUnit("mean RED", page.unit),
       withUnit("standard deviation", page.unit), withUnit("standard error", page.unit),
       "t (95%, two-sided)", withUnit("95% confidence half-width", page.unit),
       "sensitivity (mJ/cm² per log)"});
  if (page.columns.redBias) table.headings.emplace_back("RED bias");
  table.headings.emplace_back("status");
  if (page.columns.reading)
    table.headings.insert(table.headings.end(), {"dose column", "weight column", "split"});
  for (const SummaryRow& run : page.runs) {
    std::vector<std::string> row = {runName(run)};
    if (page.columns.study) row.push_back(run.settingsRead ? run.particleFile : "");
    // These stay empty for a run without figures, which still gets its row, so that its status can
    // be read.
    std::string realizations, particles, fewest, most, mean, sd, se, t, half;
    const std::optional<DoseUnit> unit = redUnitOfRun(run);
    if (run.figures && unit) {
      const RedFigures& figures = *run.figures;
      realizations = std::to_string(figures.realizations);
      particles = std::to_string(figures.particles);
      fewest = std::to_string(figures.minParticles);
      most = std::to_string(figures.maxParticles);
      if (const std::optional<RunSummary>& summary = figures.summary) {
        mean = inPageUnit(summary->meanRed, *unit, page.unit);
        sd = inPageUnit(summary->standardDeviation, *unit, page.unit);
        se = inPageUnit(summary->standardError, *unit, page.unit);
        // The t-value has no unit and is the one figure of the summary that is not converted.
        t = significantText(summary->tValue);
        half = halfWidthText(convertDose(summary->halfWidth, *unit, page.unit));
      } else {
        // A single realization has no spread: its RED stands as the mean, and deviation, error, t
        // and half-width stay empty.
        mean = inPageUnit(figures.firstRed, *unit, page.unit);
      }
    }
    // Its heading names mJ/cm² per log whatever the page's unit is, so this value does not go
    // through inPageUnit.
    const std::optional<float> sensitivity = sensitivityOfRow(run);
    row.insert(row.end(), {realizations, particles, fewest, most, mean, sd, se, t, half,
                           sensitivity ? significantText(*sensitivity) : ""});
    if (page.columns.redBias) row.push_back(run.redBias ? significantText(*run.redBias) : "");
    row.push_back(run.status);
    if (page.columns.reading) row.insert(row.end(), {run.doseColumn, run.weightColumn, run.split});
    table.rows.push_back(std::move(row));
  }
  return table;
}

// Each run's organism and model: the equation, A and B with their units,
// and the unit its particle file's doses were read in.
PageTable modelsTable(const ReportPage& page) {
  PageTable table;
  table.name = "models";
  table.headings = {page.columns.study ? "organism" : "settings file or organism",
                    "model",
                    "equation",
                    "A",
                    "B",
                    "particle doses read in"};
  for (const SummaryRow& run : page.runs) {
    if (!run.settingsRead) {
      // Blanks fill the row to the six headings; without settings there is no model code or
      // coefficient to show.
      table.rows.push_back({runName(run), "", "", "", "", ""});
      continue;
    }
    const ModelEquation model = modelEquation(run.modelCode);
    // The run holds its dose unit as text, so it is compared with the text of mJ/cm²; a run with
    // other text is shown as J/m².
    const std::string read = run.doseUnit == doseUnitText(DoseUnit::MilliJoulePerSquareCentimetre)
                                 ? unitSymbol(DoseUnit::MilliJoulePerSquareCentimetre)
                                 : unitSymbol(DoseUnit::JoulePerSquareMetre);
    // The code is printed as its number even where modelEquation knows no model for it; the next
    // cell then says so, and A and B appear without a unit.
    table.rows.push_back({runName(run), std::to_string(static_cast<int32_t>(run.modelCode)),
                          model.equation.empty() ? "no model" : model.equation,
                          coefficientText(run.coefficientA, model.unitOfA),
                          coefficientText(run.coefficientB, model.unitOfB), read});
  }
  return table;
}

// A run's settings as its settings file gave them: trimmed names; all
// empty for a settings file that failed before its end.
PageTable settingsTable(const ReportPage& page) {
  PageTable table;
  table.name = "settings";
  table.headings = {page.columns.study ? "settings file or organism" : "settings file",
                    "particle file",
                    "particle capacity",
                    "realization capacity",
                    "report file",
                    "status"};
  for (const SummaryRow& run : page.runs) {
    if (!run.settingsRead) {
      table.rows.push_back({runName(run), "", "", "", "", run.status});
      continue;
    }
    // An organism's capacities are those its particle file needs: its
    // tables were sized from it.
    table.rows.push_back({runName(run), run.particleFile, std::to_string(run.particleCapacity),
                          std::to_string(run.realizationCapacity), run.reportFile, run.status});
  }
  return table;
}

// Each version of a particle file as a table of its own, a line each, so
// that its full path and its digest have the sheet's width.
std::string filesHtml(const std::vector<PageParticleFile>& files) {
  // Made by hand and not through PageTable, because here the headings run down the first column
  // with one value beside each. Escaping therefore falls to this function.
  std::string html;
  for (const PageParticleFile& file : files) {
    std::string runs;
    for (const std::string& run : file.runs) runs += (runs.empty() ? "" : ", ") + run;
    // Puts cell and kind into the page as they are. Text from outside, such as a name, a path or
    // the runs, must be escaped by the caller; numbers and the fixed phrases need no escaping.
    const auto line = [&](std::string_view heading, const std::string& cell, const char* kind) {
      html += "<tr><th>" + std::string(heading) + "</th><td" + kind + ">" + cell + "</td></tr>\n";
    };
    html += "<table class=\"particle-file\">\n<tbody>\n";
    line("particle file", escaped(file.name), "");
    line("full path", escaped(file.path), "");
    // A negative size stands for one that could not be told, so 0 is still shown as the size of an
    // empty file.
    line("size (bytes)", file.size >= 0 ? std::to_string(file.size) : "unknown", "");
    line("modified (UTC)", file.modifiedKnown ? utcTimeText(file.modified) : "unknown", "");
    line("particle records read", std::to_string(file.records), "");
    // An empty digest is explained in words, and the monospace class is left off since the cell
    // then holds a phrase.
    line("SHA-256",
         file.sha256.empty() ? std::string("not hashed: not a regular file") : escaped(file.sha256),
         file.sha256.empty() ? "" : " class=\"digest\"");
    line("read by", escaped(runs), "");
    html += "</tbody>\n</table>\n";
  }
  // The note on checking digests follows the tables once, not each file.
  return html +
         "<p class=\"digests\">A digest is checked with <code>sha256sum FILE</code> on Linux, "
         "<code>shasum -a 256 FILE</code> on macOS and <code>Get-FileHash -Algorithm SHA256 "
         "FILE</code> in PowerShell on Windows, which shows it in capitals.</p>\n";
}

PageTable distributionTable(const ReportPage& page) {
  PageTable table;
  table.name = "distribution";
  table.headings = {page.columns.study ? "organism" : "settings file"};
  if (page.columns.study) table.headings.emplace_back("particle file");
  table.headings.emplace_back("realization");
  // Two key columns, or three in a study: the realization belongs to a row's name, as one run can
  // have several rows.
  table.keyColumns = table.headings.size();
  table.headings.emplace_back("particles");
  // The first seven names must keep the order in which shownDosesOf gives its doses; mean dose and
  // RED are added to the row separately after them.
  for (const char* dose :
       {"minimum dose", "5th percentile dose", "10th percentile dose", "median dose",
        "90th percentile dose", "95th percentile dose", "maximum dose", "mean dose", "RED"})
    table.headings.push_back(withUnit(dose, page.unit));
  table.headings.emplace_back("RED / mean dose");
  // These limits are given in mJ/cm² and stay so in the heading, even on a page whose other doses
  // are in J/m².
  for (const double dose : page.below)
    table.headings.push_back("share below " + significantText(dose) + " mJ/cm²");
  for (const PageDistributionRow& shown : page.distribution) {
    std::vector<std::string> row = {shown.run};
    if (page.columns.study) row.push_back(shown.particleFile);
    row.insert(row.end(), {shown.realization, std::to_string(shown.doses.particles)});
    // Without particles there is no dose to describe, so the dose cells and the ratio stay empty
    // instead of showing zeros; the RED is shown all the same.
    const bool doses = shown.doses.particles > 0;
    for (const float dose : shownDosesOf(shown.doses))
      row.push_back(doses ? significantText(distributionDose(dose, page.unit, shown.stored)) : "");
    row.push_back(doses ? inPageUnit(shown.doses.mean, shown.redUnit, page.unit) : "");
    row.push_back(inPageUnit(shown.red, shown.redUnit, page.unit));
    row.push_back(doses ? significantText(redToMeanDose(shown.red, shown.doses)) : "");
    for (std::size_t d = 0; d < page.below.size(); ++d) {
      // A row may hold fewer shares than the page has limits; the rest count as NaN and become
      // empty cells. With three limits and one share, the last two cells are empty.
      const double share = d < shown.fractionsBelow.size() ? shown.fractionsBelow[d] : NAN;
      row.push_back(std::isnan(share) ? "" : significantText(share));
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

// For each particle file the completed runs on it side by side: the RED
// in the page's unit, the sensitivity and, with red_bias, the RED bias.
std::string byParticleFile(const ReportPage& page) {
  // The particle files of the completed runs, each once, in the order the runs first name them.
  // They are told apart by the name as text, so one file named in two ways gets two tables.
  std::vector<std::string> files;
  for (const SummaryRow& run : page.runs)
    if (run.figures && std::find(files.begin(), files.end(), run.particleFile) == files.end())
      files.push_back(run.particleFile);
  if (files.empty()) return "<p>No run completed.</p>\n";
  std::string html;
  for (const std::string& file : files) {
    PageTable table;
    table.name = "by-particle-file";
    table.headings = {page.columns.study ? "organism" : "settings file",
                      withUnit("mean RED", page.unit), "sensitivity (mJ/cm² per log)"};
    if (page.columns.redBias) table.headings.emplace_back("RED bias");
    for (const SummaryRow& run : page.runs) {
      const std::optional<DoseUnit> unit = redUnitOfRun(run);
      if (!run.figures || !unit || run.particleFile != file) continue;
      const std::optional<float> sensitivity = sensitivityOfRow(run);
      std::vector<std::string> row = {runName(run),
                                      inPageUnit(meanRedOf(*run.figures), *unit, page.unit),
                                      sensitivity ? significantText(*sensitivity) : ""};
      if (page.columns.redBias) row.push_back(run.redBias ? significantText(*run.redBias) : "");
      table.rows.push_back(std::move(row));
    }
    html += "<h3>" + escaped(file) + "</h3>\n" + pageTableHtml(table);
  }
  return html;
}

// Each run's subsample series: the report's figures at each size, the
// half-width by the exact Student-t quantile, the delta method's figures
// and, with --bootstrap, the interval of the run's own row.
PageTable convergenceTable(const ReportPage& page) {
  // One row for each run and level, fifteen columns without the bootstrap and eighteen with it. As
  // in the summary, headings and cells are listed apart and must stay in step.
  PageTable table;
  table.name = "convergence";
  table.headings = {page.columns.study ? "organism" : "settings file", "halvings"};
  table.keyColumns = table.headings.size();
  table.headings.insert(
      table.headings.end(),
      {"particles", "fewest particles in a realization", "most particles in a realization",
       withUnit("mean RED", page.unit), withUnit("standard deviation", page.unit),
       withUnit("standard error", page.unit), "t (95%, two-sided)",
       withUnit("95% confidence half-width", page.unit), "exact t (95%, two-sided)",
       withUnit("95% half-width by the exact t", page.unit),
       withUnit("delta method: standard deviation", page.unit),
       withUnit("delta method: standard error", page.unit),
       withUnit("delta method: 95% half-width", page.unit)});
  if (page.bootstrap)
    table.headings.insert(table.headings.end(),
                          {withUnit("bootstrap 95% interval: low", page.unit),
                           withUnit("bootstrap 95% interval: high", page.unit),
                           withUnit("bootstrap standard error", page.unit)});
  for (const PageConvergence& run : page.convergences) {
    // NaN marks a figure that could not be worked out; it is shown as an empty cell and not
    // converted.
    const auto shown = [&](double value) {
      return std::isnan(value) ? std::string() : inPageUnit(value, run.redUnit, page.unit);
    };
    for (const ConvergenceLevel& level : run.convergence.levels) {
      std::string sd, se, t, half, tExact, halfExact;
      // A level without a summary leaves its spread, both t-values and both half-widths empty; the
      // mean RED and the delta method's figures are tested for NaN one by one and can still
      // appear.
      if (const std::optional<RunSummary>& summary = level.summary) {
        sd = shown(summary->standardDeviation);
        se = shown(summary->standardError);
        t = significantText(summary->tValue);
        half = halfWidthText(convertDose(summary->halfWidth, run.redUnit, page.unit));
        tExact = significantText(level.tExact);
        halfExact = halfWidthText(convertDose(level.ci95Exact, run.redUnit, page.unit));
      }
      std::vector<std::string> row = {
          run.run,
          std::to_string(level.level),
          std::to_string(level.particles),
          std::to_string(level.minParticles),
          std::to_string(level.maxParticles),
          shown(level.meanRed),
          sd,
          se,
          t,
          half,
          tExact,
          halfExact,
          shown(level.deltaSd),
          shown(level.deltaSe),
          std::isnan(level.deltaCi95)
              ? std::string()
              : halfWidthText(convertDose(level.deltaCi95, run.redUnit, page.unit))};
      if (page.bootstrap) {
        // The bootstrap belongs to the full run, level 0. The smaller levels, and a run without an
        // interval, get three blanks so that the row still fills the added columns.
        if (level.level == 0 && run.bootstrap)
          row.insert(row.end(), {shown(run.bootstrap->low), shown(run.bootstrap->high),
                                 shown(run.bootstrap->standardError)});
        else
          row.insert(row.end(), {"", "", ""});
      }
      table.rows.push_back(std::move(row));
    }
  }
  return table;
}

// The picture's document without its XML declaration, which has no place
// inside an HTML document.
std::string inlineSvg(const std::string& svg) {
  // Whatever stands before the first svg tag is dropped. Text without such a tag gives an empty
  // string, and the figure is then empty.
  const std::size_t start = svg.find("<svg");
  return start == std::string::npos ? std::string() : svg.substr(start);
}

}  // namespace

std::string reportPageHtml(const ReportPage& page) {
  std::string html(head);
  // The title has to come between the two constants: the first leaves the head element open and
  // the style text ends by closing it.
  html += "<title>" + escaped("RED validation report: " + page.version) + "</title>\n";
  html += style;
  html += "<body>\n<h1>Reduction equivalent dose of " + std::to_string(page.runs.size()) +
          (page.runs.size() == 1 ? " run" : " runs") + "</h1>\n";
  html += "<p class=\"about\">Written by " + escaped(page.version) + " from <code>" +
          escaped(page.commandLine) + "</code></p>\n";
  html += "<p class=\"made\">Made on " + utcTimeText(page.madeAt) + "</p>\n";

  // Made once and put under both the summary and the distribution table; it is empty, and adds
  // nothing, where no figure was converted.
  const std::string converted = conversionNote(page);
  html += "<h2>Summary</h2>\n" + pageTableHtml(summaryTable(page)) + converted;
  html += "<h2>RED, sensitivity and bias by particle file</h2>\n" + byParticleFile(page);
  if (page.convergence) {
    html += "<h2>Particle-count precision</h2>\n<ul class=\"particles-needed\">\n";
    for (const std::string& sentence : page.particlesNeeded)
      html += "<li>" + escaped(sentence) + "</li>\n";
    html += "</ul>\n" + pageTableHtml(convergenceTable(page));
  }
  html +=
      "<h2>Organisms and models</h2>\n<p>L is the log inactivation, log₁₀(N₀/N); d a dose in "
      "mJ/cm², D a dose in J/m².</p>\n" +
      pageTableHtml(modelsTable(page));
  // The picture goes in unescaped, as it is markup to be drawn and not text to be read.
  html += "<h2>Dose distribution</h2>\n<figure>\n" + inlineSvg(page.pictureSvg) + "</figure>\n";
  html += "<h2>Warnings</h2>\n";
  if (page.warnings.empty()) {
    html += "<p class=\"warnings\">The batch gave no warning.</p>\n";
  } else {
    html += "<ul class=\"warnings\">\n";
    for (const std::string& warning : page.warnings) html += "<li>" + escaped(warning) + "</li>\n";
    html += "</ul>\n";
  }
  html += "<h2>Settings of each run</h2>\n" + pageTableHtml(settingsTable(page));
  html += "<h2>Particle files</h2>\n" + filesHtml(page.files);
  html += "<h2>Dose distribution table</h2>\n";
  if (!page.distributionNote.empty()) html += "<p>" + escaped(page.distributionNote) + "</p>\n";
  html += pageTableHtml(distributionTable(page)) + converted;
  return html + "</body>\n</html>\n";
}
// Writes the arguments so that a POSIX shell would split them back into the same ones. One made of
// plain characters stands bare; another goes between single quotes, so a name with a blank stays
// one argument, and an empty argument becomes a pair of quotes instead of vanishing.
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
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    for (const char c : argument) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    text += '\'';
  }
  return text;
}

// Splits the seconds since 1970 into a day count and a time of day, then turns the days into a
// date by whole-number arithmetic, without the C library's time functions or the local time zone.
// For example, 951782400 is day 11016 with no seconds left over, which comes out as 2000-02-29
// 00:00:00 UTC.
std::string utcTimeText(long long seconds) {
  // The civil date of a day count from 1970-01-01, in the proleptic
  // Gregorian calendar, by eras of 400 years.
  constexpr long long secondsPerDay = 86400;
  long long days = seconds / secondsPerDay;
  long long rest = seconds % secondsPerDay;
  // Division rounds toward zero, so a time before 1970 leaves a negative rest; borrowing a day
  // mends it. For -1 the rest becomes 86399 and the day -1, which is 1969-12-31 23:59:59.
  if (rest < 0) rest += secondsPerDay, --days;
  // Moves day 0 from 1970-01-01 to 0000-03-01. With years that begin in March the leap day is the
  // last of its year, so it shifts no month. Day 11016 becomes 730484.
  days += 719468;
  // Rounds down for negative days as well, so that the day of the era stays within 0 to 146096.
  // Day 730484 is in era 4, as the last day of it, 146096.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  // Takes out the leap days passed so far, so that 365 divides evenly into years. For day 146096
  // this is (146096 - 100 + 4 - 1) / 365 = 399; without the last term the final day of the era
  // would fall in a year 400.
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // From March on, the months' lengths repeat every five months, which make 153 days. Day 31 of
  // the year gives month 1 and day 1, the first of April; day 365 gives month 11 and day 29.
  const long long shiftedMonth = (5 * dayOfYear + 2) / 153;
  const long long day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  // Month 0 is March, so 10 and 11 are January and February. These belong to the next calendar
  // year, which is why the year below gains one for them: 399 + 4 * 400 + 1 = 2000.
  const long long month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  const auto two = [](long long value) {
    return std::string(value < 10 ? "0" : "") + std::to_string(value);
  };
  return std::to_string(year) + "-" + two(month) + "-" + two(day) + " " + two(rest / 3600) + ":" +
         two(rest / 60 % 60) + ":" + two(rest % 60) + " UTC";
}
