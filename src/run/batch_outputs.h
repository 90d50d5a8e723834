// The outputs a batch can write (batch_output.h), one file each, and the one
// place where a batch's command line chooses them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "run/batch_output.h"
#include "run/command_line.h"

// The outputs the options ask for, in the order they are planned, opened,
// told of each run and finished: the summary table, the distribution
// table, the picture, the report page, and the line per run on standard
// output unless -q or another output writes there.
// With `study`, the tables name each run's organism and the unit its doses
// were read in (study_results.h).
std::vector<std::unique_ptr<BatchOutput>> chooseBatchOutputs(const BatchOptions& options,
                                                             bool study = false);

// Where the picture's histogram has a logarithmic axis asked for (--axis
// log) that a dose of 0 or below rules out: the warning said on standard
// error and added to the batch's warnings.
void warnOfLinearAxis(const BatchOptions& options, const DosePicture& picture,
                      std::vector<std::string>& warnings);

// The summary table's columns beyond those of every batch, as the options
// ask, and in a study (study_results.h).
SummaryColumns summaryColumnsOf(const BatchOptions& options, bool study);

// summary_output.cpp: the summary table (summary_table.h) in the file of
// that name, or on standard output for "-", with the columns asked for.
std::unique_ptr<BatchOutput> summaryOutput(const std::string& name, SummaryColumns columns);
// distribution_output.cpp: the distribution table (distribution_table.h),
// the rows of each completed run written as it ends, with the fractions
// below each dose of `below`.
std::unique_ptr<BatchOutput> distributionOutput(const std::string& name,
                                                const std::vector<double>& below, bool study);
// picture_output.cpp: the picture (dose_picture.h), written whole after the
// last run.
std::unique_ptr<BatchOutput> pictureOutput(const std::string& name);
// report_page_output.cpp: the report page (report_page.h), written whole
// after the last run, with the hash of each particle file taken as the
// runs read it.
std::unique_ptr<BatchOutput> reportPageOutput(const std::string& name, const BatchOptions& options,
                                              bool study);
// results_file_output.cpp: the results file (results_file.h), written
// whole after the last run, which --merge reads.
std::unique_ptr<BatchOutput> resultsFileOutput(const std::string& name,
                                               const BatchOptions& options);
// convergence_output.cpp: the convergence table (convergence_table.h), the
// rows of each completed run written as it ends; with `bootstrap`, its
// columns of the bootstrap.
std::unique_ptr<BatchOutput> convergenceOutput(const std::string& name, bool bootstrap);
// histogram_output.cpp: the picture's histogram as a table
// (histogram_table.h), written whole after the last run; `weighted` adds
// each bin's weight.
std::unique_ptr<BatchOutput> histogramOutput(const std::string& name, bool weighted);
// residence_output.cpp: the residence-time table (residence_table.h), the
// rows of each particle file written as its first completed run ends,
// labelled with the time column and its unit.
std::unique_ptr<BatchOutput> residenceOutput(const std::string& name, const std::string& column,
                                             const std::string& unit);
// run_lines_output.cpp: the line per run on standard output (batch_lines.h),
// and with `convergence` the particles each run needs, said plainly.
std::unique_ptr<BatchOutput> runLinesOutput(bool convergence);
