// A study (--organisms): every organism of the organisms table on every
// particle file given, without a settings file. Each particle file is read
// once, into tables sized from the file itself (particle_sample.h), and
// every organism is evaluated on that read before the next file is read,
// so that a study holds one file's tables at a time. The batch's rules
// hold as they are: the organisms table and every file the study would
// touch are checked first (file_plan.h), a clash or a fault in the table
// ends it before anything is written; a particle file that fails fails its
// organisms' runs and the study goes on; the outputs are a batch's
// (study_outputs.h), each run named by its organism and particle file.
//
// A merge (--merge) makes the same outputs from results files (--json)
// instead of particle files: one study of all their runs, refusing a run
// found twice.
#pragma once

#include "run/command_line.h"

// The exit status: 0 when every run succeeded, otherwise the status of the
// first failure, a run's or the study's own.
int runStudy(const BatchOptions& options);

int runMerge(const BatchOptions& options);
