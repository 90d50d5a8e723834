#include "run/batch_outputs.h"

#include <algorithm>

SummaryColumns summaryColumnsOf(const BatchOptions& options) {
  SummaryColumns columns;
  columns.reading = options.byColumns;
  columns.redBias = !options.biasAgainst.empty();
  return columns;
}

std::vector<std::unique_ptr<BatchOutput>> chooseBatchOutputs(const BatchOptions& options) {
  std::vector<std::unique_ptr<BatchOutput>> outputs;
  if (!options.summary.empty())
    outputs.push_back(summaryOutput(options.summary, summaryColumnsOf(options)));
  if (!options.distribution.empty())
    outputs.push_back(distributionOutput(options.distribution, options.below));
  if (!options.plot.empty()) outputs.push_back(pictureOutput(options.plot));
  if (!options.reportPage.empty()) outputs.push_back(reportPageOutput(options.reportPage, options));
  if (!options.convergence.empty())
    outputs.push_back(convergenceOutput(options.convergence, options.bootstrap > 0));
  if (!options.histogram.empty())
    outputs.push_back(histogramOutput(options.histogram, !options.columns.weight.empty()));
  // Lines between the records of a table on standard output would spoil it.
  const bool standardOutputTaken = std::any_of(
      outputs.begin(), outputs.end(),
      [](const std::unique_ptr<BatchOutput>& output) { return output->writesStandardOutput(); });
  if (!options.quiet && !standardOutputTaken)
    outputs.push_back(runLinesOutput(!options.convergence.empty()));
  return outputs;
}
