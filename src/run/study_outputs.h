// The outputs of a study (--organisms) and of a merge (--merge), made from
// the study's records (study_results.h) alone: the summary and
// distribution tables written as each run ends, the picture and the report
// page drawn after the last run and written whole, the results file
// (--json) written whole after the last run too, and the line per run on
// standard output. A merge feeds the records it read back, so it writes
// the bytes one batch over all the runs writes.
#pragma once

#include <string>
#include <vector>

#include "output/report_page.h"
#include "output/summary_table.h"
#include "run/command_line.h"
#include "run/distribution_outputs.h"
#include "run/run_failure.h"
#include "run/study_results.h"

struct StudyOutputs {
  bool runLines = false;  // the line per run on standard output
  bool study = false;     // the tables name the organism and the dose unit
  bool reading = false;   // the summary has the reading's columns
  bool tabled = false;
  SummaryTable table;
  OutputFile distribution;  // open when distributions.table
  std::string picture;      // its name; "" for none
  std::string page;
  std::string json;
  DistributionOutputs distributions;
  ReportPage shown;
  std::vector<std::string> listedFiles;  // the keys of the files on the page
};

// A picture, a page or a results file in a folder that is not there could
// never be written: refused with openFailure's ENOENT before any run.
void refuseOutputWithoutFolder(const std::string& name);

// Opens every output of the options (summary, distribution, plot, report,
// json) before it empties any; `study` and `reading` say which columns
// the tables have. Raises openFailure's kinds and WriteFailure.
StudyOutputs openStudyOutputs(const BatchOptions& options, bool study, bool reading);

// Takes the run results.runs[run] (and its file) into every output: its
// summary row and distribution rows written, its share of the picture and
// the page kept. Raises FatalError WriteFailure, which ends the batch.
void takeStudyRun(StudyOutputs& outputs, const StudyResults& results, std::size_t run);

// Writes the picture, the page and the results file; each is finished even
// when another fails: the failures, in order.
std::vector<RunFailure> closeStudyOutputs(StudyOutputs& outputs, const StudyResults& results,
                                          const std::vector<std::string>& warnings);

// The key that tells a study's particle files apart in the picture and on
// the page: its full path, size and time of last write, so that two
// machines' files of one path stay two files.
std::string studyFileKey(const StudyFile& file);
