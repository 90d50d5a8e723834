// A batch: one run per settings file, in the order given, each the engine's
// run (settings_file_run.h) without the dialogue's explanation, prompt and Enter
// wait, and with a particle file that cannot be opened as a failed run. Every
// settings file is read first, its names taken whole and beside it, and every
// file the batch would touch is checked once with its role (file_plan.h):
// a clash ends the batch before anything is written.
// Instead of the dialogue's console lines, one line per settings file on
// standard output; with --summary, one row per settings file in the summary
// table. A failed run writes its diagnostic and the batch goes on with the
// next settings file; a failure of the batch's own outputs (the summary
// table, standard output) ends the batch, since what follows could not be
// recorded. On a terminal, standard error shows the progress of the
// particle file being read. An interrupt ends the batch as it ends the
// dialogue; the table then holds the rows of the runs that finished.
#pragma once

#include "run/command_line.h"

// The exit status: 0 when every run succeeded, otherwise the status of the
// first failure, a run's or the batch's own.
int runBatch(const BatchOptions& options);
