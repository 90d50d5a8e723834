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

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/warning.h"
#include "dose/dose_histogram.h"
#include "particles/realization_progress.h"
#include "run/command_line.h"
#include "run/organisms_table.h"
#include "run/particle_sample.h"
#include "run/run_failure.h"
#include "run/study_results.h"

// The exit status: 0 when every run succeeded, otherwise the status of the
// first failure, a run's or the study's own.
int runStudy(const BatchOptions& options);

int runMerge(const BatchOptions& options);

// The runs of several studies' results joined into one, in order: each
// particle file kept once (by its identity and reading), the warnings as
// the page of the one batch lists them, and for each run whether it is the
// first to complete on its file. Raises FatalError DuplicateRun naming
// both places (`names`, one for each part: a results file's full path) of
// a run given twice.
struct MergedStudy {
  StudyResults results;
  std::vector<std::string> warnings;
  std::vector<bool> listsFile;
};
MergedStudy mergeStudies(const std::vector<StudyResults>& parts,
                         const std::vector<std::string>& names);

// Writes the outputs the options ask for (--summary, --distribution,
// --plot, --report, --json) of the merged study, as --merge does, after
// the batch's plan of those files; the exit status.
int writeStudy(const BatchOptions& options, const MergedStudy& merged);

// The same without a word on standard error: the first failure of the
// outputs' own raised as it was (the runs' statuses are the caller's).
void writeStudyOutputs(const BatchOptions& options, const MergedStudy& merged);

// What a study's outputs ask of a file: its hash (the page, the results
// file) and its dose distribution (the distribution table, the picture,
// the page, the results file).
struct FileStudyNeeds {
  bool hashed = false;
  bool described = false;
  // The questions after the RED ask of the doses themselves (--convergence,
  // --below): the file's read is kept with its study (FileStudy::sample).
  bool doses = false;
  // The bins and the axis of the histogram asked for (--bins, --axis); no
  // file is counted in it.
  DoseHistograms grids;
};

// Every organism of a study on one particle file: the file read once (as
// options' --dose, --split, --weight and --dose-unit say, on up to
// `threads` threads), each organism evaluated on it and its report written
// where `reports` names one (the organism's place; "" or none for no
// report). The results hold the file and one run per organism, in order;
// a file that cannot be read fails every run with its failure
// (readFailure), an organism's own failure (the math stop, its report) is
// its run's alone (failures, beside the runs). The results' own warnings
// are the organisms' (organismWarnings), the file's those of its reading,
// which nothing has said yet (readWarnings); where no organism completed,
// its first run holds them too. `progress` is told the file's reading.
// Raises nothing of the file's or the runs'.
struct FileStudy {
  StudyResults results;
  Warnings readWarnings;
  std::optional<RunFailure> readFailure;
  std::exception_ptr readError;  // what the read raised, as it was
  std::vector<std::optional<RunFailure>> failures;
  std::shared_ptr<ParticleSample> sample;  // the file as read, where needs.doses asked for it
};
FileStudy studyOfFile(const std::string& name, const std::vector<Organism>& organisms,
                      const std::vector<std::string>& reports, const BatchOptions& options,
                      int threads, const FileStudyNeeds& needs, RealizationProgress& progress);
