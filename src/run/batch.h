// A batch: one run per settings file, in the order given, each the engine's
// run (settings_file_run.h) without the dialogue's explanation, prompt and Enter
// wait, and with a particle file that cannot be opened as a failed run. Every
// settings file is read first, its names taken whole and beside it, and every
// file the batch would touch is checked once with its role (file_plan.h):
// a clash ends the batch before anything is written.
// Instead of the dialogue's console lines, the batch's outputs: the line
// per settings file on standard output, the tables, the picture, the report
// page, each behind one interface (batch_output.h), chosen from the options
// in batch_outputs.cpp. A failed run writes its diagnostic and the batch
// goes on with the next settings file; a failure of the batch's own outputs
// ends the batch, since what follows could not be recorded. On a terminal,
// standard error shows the progress of the particle file being read. An
// interrupt ends the batch as it ends the dialogue; the tables then hold the
// rows of the runs that finished.
#pragma once

#include <string>

#include "output/summary_table.h"
#include "particles/realization_progress.h"
#include "run/command_line.h"
#include "run/reading_threads.h"
#include "run/settings_file_run.h"

// The exit status: 0 when every run succeeded, otherwise the status of the
// first failure, a run's or the batch's own.
int runBatch(const BatchOptions& options);

// The threads that read each particle file: --threads, else as
// UVRED_THREADS says (reading_threads.h), with its warning.
ThreadChoice batchThreads(const BatchOptions& options);

// How a batch runs each settings file, on up to `threads` threads: a
// particle file that cannot be opened fails the run, the names are read
// whole and taken beside the settings file, and settings that cannot be
// right are refused.
RunSetup batchRunSetup(RealizationProgress& progress, int threads);

// One settings file run as a batch runs each of its own (batchRunSetup),
// with nothing on the console and no output but its report: its files are
// closed and its summary row returned, or the first failure of the run or
// of its closing raised as runSettingsFile and closeRunFiles raise it.
// `run` keeps the tables, from which completedRunOf (run_distribution.h)
// takes what the distribution and the picture need.
SummaryRow runSettingsFileAlone(const std::string& settings, int threads,
                                RealizationProgress& progress, RunState& run);
