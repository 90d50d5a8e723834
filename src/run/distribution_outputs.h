// The dose distribution's share of a batch: for every completed run its rows
// of the distribution table, and what the picture keeps of it. The picture
// is drawn once, after the last run, so a batch keeps for each distinct
// particle file only its histogram counts (the doses are counted on the
// bins and let go) and for each run its REDs, its mean and its half-width.
// Runs that name the same particle file (the same full path) share one
// histogram: it is counted at the first of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dose/model_code.h"
#include "dose/statistics.h"
#include "output/distribution_table.h"
#include "output/dose_picture.h"
#include "output/report_page.h"
#include "particles/dose_table.h"

// A run that has been evaluated to its end.
struct CompletedRun {
  std::string settings;              // the settings file as the command line names it
  std::string organism;              // a study's organism (--organisms); "" with a settings file
  std::string particleName;          // the particle file as the settings name it, trimmed
  std::string particlePath;          // its full path, which tells particle files apart
  ModelCode modelCode{};             // one of the two models: the run completed
  const DoseTable* table = nullptr;  // read to its end
  const float* redList = nullptr;    // the RED of realization r at r - 1
  std::optional<RunSummary> summary;
  DoseUnit stored = DoseUnit::JoulePerSquareMetre;  // of the particle file's doses
};

// The name of the run in the rows and the picture: its settings file, or
// "MS2 on run01.dpm" for an organism's.
std::string completedRunLabel(const CompletedRun& run);

// A report page shows each realization's row only for runs of up to this
// many realizations (and every run's "all" row), so that a run of ten
// thousand realizations does not make a document of a thousand pages; the
// distribution table holds them all.
inline constexpr int32_t mostPageRealizationRows = 200;

struct DistributionOutputs {
  bool table = false;    // rows are wanted
  bool picture = false;  // the picture is wanted, for its file or the page
  bool page = false;     // the report page's rows are wanted
  bool study = false;    // the rows name the organism and the particle file (distributionHeader)
  std::vector<std::vector<std::string>> pageRows;  // their fields
  bool pageRowsLeftOut = false;  // a run's realization rows were left off the page
  int threads = 1;               // for the selections and the counting
  DosePicture drawing;
  std::vector<std::string> particlePaths;  // of drawing.files, in order
};

// The records of the run's rows, one per realization and "all", CR LF each
// ("" unless outputs.table), and its share of the picture (unless
// !outputs.picture). Needs a float copy of a realization's doses a thread
// while it works, and of a few buckets of them (ranks_on_threads.h); a copy
// that cannot be had raises FatalError OutOfMemory naming the particle file
// and the doses.
std::string takeCompletedRun(DistributionOutputs& outputs, const CompletedRun& run);

// The same for a run whose doses are given as its columns, realization 1
// first (run.table is not read).
std::string takeCompletedColumns(DistributionOutputs& outputs, const CompletedRun& run,
                                 const std::vector<DoseColumn>& columns);

// What a run's doses give the outputs, worked out once from its columns
// and kept by a results file (--json), so that the outputs can be made
// again without the particle file (--merge): each realization's
// distribution and then all particles' (in the run's unit), the total
// weight of weighted particles (0 unweighted), and the histogram counts of
// a particle file that the picture has not shown yet.
struct RunDoses {
  DoseUnit unit = DoseUnit::JoulePerSquareMetre;    // of the RED, the rows' means
  DoseUnit stored = DoseUnit::JoulePerSquareMetre;  // of the particle file's doses
  bool weighted = false;
  std::vector<DoseDistribution> rows;
  double weight = 0.0;
  std::optional<CountedFile> histogram;
};

// The two halves of takeCompletedColumns: the doses described (raises what
// it raises), then the rows and the picture's share taken from them
// (raises nothing). A run's RunDoses with its histogram give a batch of
// other runs the same outputs as its columns would.
RunDoses describeRunDoses(const DistributionOutputs& outputs, const CompletedRun& run,
                          const std::vector<DoseColumn>& columns);
std::string takeDescribedRun(DistributionOutputs& outputs, const CompletedRun& run,
                             const RunDoses& described);
