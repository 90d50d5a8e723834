/*
 * Carries a study's records into its outputs in three stages that must run in order:
 * openStudyOutputs settles which outputs exist and writes the table headers, takeStudyRun feeds in
 * one run at a time, and closeStudyOutputs finishes the tables and writes the rest. StudyOutputs
 * holds the state between them: table rows go out run by run, while the picture and the page
 * gather in `distributions` and `shown` until the close. The results file uses none of that
 * gathered state and is made from the StudyResults handed to the close.
 */
#include "run/study_outputs.h"

#include <algorithm>
#include <cerrno>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/file_name.h"
#include "base/os.h"
#include "output/batch_lines.h"
#include "output/distribution_table.h"
#include "output/dose_picture.h"
#include "output/output_file.h"
#include "run/results_file.h"

void refuseOutputWithoutFolder(const std::string& name) {
  // Only a name that does not exist yet needs its folder looked up; a bare name such as "a.svg"
  // has no folder part, so "." is asked about instead.
  if (name.empty() || name == "-" || os::identityOf(name).kind != os::FileKind::Absent) return;
  const NameParts parts = partsOf(name);
  if (os::identityOf(parts.folder.empty() ? "." : parts.folder).kind == os::FileKind::Absent)
    throw openFailure(ENOENT, fullPathOf(name));
}

StudyOutputs openStudyOutputs(const BatchOptions& options, bool study, bool reading) {
  StudyOutputs outputs;
  outputs.study = study;
  outputs.reading = reading;
  outputs.tabled = !options.summary.empty();
  if (outputs.tabled) outputs.table = openSummaryTable(options.summary);
  outputs.distributions.table = !options.distribution.empty();
  outputs.distributions.study = study;
  if (outputs.distributions.table) outputs.distribution = openOutputFile(options.distribution);
  // Checked after the tables are opened but before either gets its header, so a missing folder
  // throws while no output has been started.
  for (const std::string* name : {&options.plot, &options.page, &options.json})
    refuseOutputWithoutFolder(*name);
  outputs.picture = options.plot;
  outputs.page = options.page;
  outputs.json = options.json;
  if (!options.page.empty()) {
    outputs.distributions.page = true;
    outputs.shown.version = versionText();
    outputs.shown.version.pop_back();  // its line end
    outputs.shown.commandLine = commandLineText("uvred", options.arguments);
    outputs.shown.summary.header = summaryHeaderFields(reading, study);
  }
  // The page embeds the picture, so --report without --plot must gather the drawing too.
  outputs.distributions.picture = !options.plot.empty() || !options.page.empty();
  if (outputs.tabled) startSummaryTable(outputs.table, reading, study);
  if (outputs.distributions.table) {
    startOutputFile(outputs.distribution);
    writeOutputFile(outputs.distribution, distributionHeader(study));
  }
  // A single output sent to standard output silences the run lines, which would otherwise land in
  // the middle of it.
  outputs.runLines = !options.quiet && !outputs.table.standardOutput &&
                     !outputs.distribution.standardOutput && options.plot != "-" &&
                     options.page != "-" && options.json != "-";
  return outputs;
}

std::string studyFileKey(const StudyFile& file) {
  // An unknown time counts as -1: path "a", size 10 gives "a\n10\n-1".
  return file.shown.path + '\n' + std::to_string(file.shown.size) + '\n' +
         std::to_string(file.shown.modifiedKnown ? file.shown.modified : -1);
}

void takeStudyRun(StudyOutputs& outputs, const StudyResults& results, std::size_t index) {
  const StudyRun& run = results.runs[index];
  const SummaryRow& row = run.row;
  // Figures mark a run as completed. A failed run still gets its summary row, page entry and run
  // line, but adds no file and no distribution.
  const bool completed = row.figures.has_value();
  if (outputs.tabled) writeSummaryRow(outputs.table, row, outputs.reading, outputs.study);
  if (!outputs.page.empty()) {
    outputs.shown.summary.rows.push_back(summaryFields(row, outputs.reading, outputs.study));
    outputs.shown.runs.push_back(run.page);
    if (completed && run.file) {
      const StudyFile& file = results.files[*run.file];
      const std::string key = studyFileKey(file);
      // Several organisms share one file, so the first completed run lists it and later ones find
      // its key.
      if (std::find(outputs.listedFiles.begin(), outputs.listedFiles.end(), key) ==
          outputs.listedFiles.end()) {
        outputs.listedFiles.push_back(key);
        outputs.shown.files.push_back(file.shown);
        // Set on the page's copy from this run's figures; the record in `results` stays as it was.
        outputs.shown.files.back().records = row.figures->particles;
      }
    }
  }
  DistributionOutputs& distributions = outputs.distributions;
  if (completed && run.file &&
      (distributions.table || distributions.picture || distributions.page)) {
    const StudyFile& file = results.files[*run.file];
    CompletedRun completed;
    completed.settings = row.settings;
    completed.organism = row.organism;
    completed.particleName = row.particleFile;
    completed.particlePath = studyFileKey(file);
    completed.modelCode = row.modelCode;
    // Points into run.reds without copying, so it holds only while `results` is left unchanged.
    completed.redList = run.reds.data();
    completed.summary = row.figures->summary;
    completed.stored = file.stored;
    const std::optional<DoseUnit> unit = redUnitOf(row.modelCode);
    // The file must already hold means in the unit of this run's model (keepDistribution fills
    // them); without them the run is left out of the distribution outputs, with no failure raised.
    if (unit && file.described && !meansIn(file, *unit).empty()) {
      // Called even without a table, because it also feeds the picture and the page.
      const std::string rows = takeDescribedRun(distributions, completed, runDosesOf(file, *unit));
      if (distributions.table) writeOutputFile(outputs.distribution, rows);
    }
  }
  if (outputs.runLines)
    writeToStandardOutput(completed ? runLine(runLabel(row), *row.figures, row.modelCode)
                                    : failedRunLine(runLabel(row), row.status));
}

std::vector<RunFailure> closeStudyOutputs(StudyOutputs& outputs, const StudyResults& results,
                                          const std::vector<std::string>& warnings) {
  std::vector<RunFailure> failures;
  // Each action's failure is collected instead of leaving the function, so the outputs after it
  // are still attempted.
  const auto step = [&failures](auto&& action) {
    if (auto failure = failureOf(action)) failures.push_back(std::move(*failure));
  };
  if (outputs.tabled) step([&] { closeSummaryTable(outputs.table); });
  if (outputs.distributions.table) step([&] { closeOutputFile(outputs.distribution); });
  if (!outputs.picture.empty())
    step(
        [&] { replaceOutputFile(outputs.picture, dosePictureSvg(outputs.distributions.drawing)); });
  if (!outputs.page.empty())
    step([&] {
      ReportPage& page = outputs.shown;
      page.pictureSvg = dosePictureSvg(outputs.distributions.drawing);
      page.distribution.header = distributionHeaderFields(outputs.study);
      // Moves the gathered rows out, so the page can be built only once from these outputs.
      page.distribution.rows = std::move(outputs.distributions.pageRows);
      if (outputs.distributions.pageRowsLeftOut)
        page.distributionNote = "Runs of more than " + std::to_string(mostPageRealizationRows) +
                                " realizations show only their row of all particles here; the "
                                "distribution table (--distribution) holds every realization's "
                                "row.";
      page.warnings = warnings;
      replaceOutputFile(outputs.page, reportPageHtml(page));
    });
  if (!outputs.json.empty()) step([&] { replaceOutputFile(outputs.json, resultsJson(results)); });
  return failures;
}
