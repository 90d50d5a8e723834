/*
 * Maps a batch's options to the output objects that record it. A non-empty file name in the
 * options adds its output, and the order of the pushes is the order in which the batch gets them.
 * The line per run is decided last, since it depends on what the outputs already in the list
 * answer about standard output. The warning about the histogram's axis is separate: it reads the
 * finished picture.
 */
#include "run/batch_outputs.h"

#include <algorithm>

#include "base/console.h"
#include "output/batch_lines.h"

void warnOfLinearAxis(const BatchOptions& options, const DosePicture& picture,
                      std::vector<std::string>& warnings) {
  const DoseHistograms& histograms = picture.histograms;
  // Only an explicit request for a logarithmic axis can be disappointed; with no file in the
  // histograms there is no axis to speak of.
  if (options.axis != HistogramAxis::Logarithmic || histograms.fileCount == 0 ||
      histograms.logarithmicKept)
    return;
  const std::string warning = linearAxisWarningLine();
  writeToStandardError(warning);
  // The list holds lines without their line end, so the last character is dropped.
  warnings.push_back(warning.substr(0, warning.size() - 1));
}

SummaryColumns summaryColumnsOf(const BatchOptions& options, bool study) {
  SummaryColumns columns;
  columns.reading = options.byColumns;
  columns.study = study;
  columns.redBias = !options.biasAgainst.empty();
  return columns;
}

std::vector<std::unique_ptr<BatchOutput>> chooseBatchOutputs(const BatchOptions& options,
                                                             bool study) {
  std::vector<std::unique_ptr<BatchOutput>> outputs;
  if (!options.summary.empty())
    outputs.push_back(summaryOutput(options.summary, summaryColumnsOf(options, study)));
  if (!options.distribution.empty())
    outputs.push_back(distributionOutput(options.distribution, options.below, study));
  if (!options.plot.empty()) outputs.push_back(pictureOutput(options.plot));
  if (!options.reportPage.empty())
    outputs.push_back(reportPageOutput(options.reportPage, options, study));
  if (!options.json.empty()) outputs.push_back(resultsFileOutput(options.json, options));
  if (!options.convergence.empty())
    outputs.push_back(convergenceOutput(options.convergence, options.bootstrap > 0));
  if (!options.histogram.empty())
    outputs.push_back(histogramOutput(options.histogram, !options.columns.weight.empty()));
  if (!options.residence.empty())
    outputs.push_back(residenceOutput(options.residence, options.columns.time, options.timeUnit));
  // Lines between the records of a table on standard output would spoil it.
  const bool standardOutputTaken = std::any_of(
      outputs.begin(), outputs.end(),
      [](const std::unique_ptr<BatchOutput>& output) { return output->writesStandardOutput(); });
  // An output that writes to a file leaves the line per run in place; one given "-" silences it as
  // -q does.
  if (!options.quiet && !standardOutputTaken)
    outputs.push_back(runLinesOutput(!options.convergence.empty()));
  return outputs;
}
