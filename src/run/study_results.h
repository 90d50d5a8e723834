// What a batch computed, kept apart from its particle files and tables:
// every run's row, settings, particle counts and REDs, and every particle
// file's identity, reading and dose distribution with its histogram
// counts. It is all that the summary and distribution tables, the picture
// and the report page show, so the outputs made from it (study_outputs.h)
// (batch_output.h) are the same bytes whether the runs were just read or
// were read back from results files (results_file.h) written on other
// machines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dose/dose_distribution.h"
#include "dose/dose_histogram.h"
#include "dose/dose_unit.h"
#include "output/report_page.h"
#include "output/summary_table.h"
#include "run/run_convergence.h"
#include "run/run_distribution.h"

struct StudyFile {
  PageParticleFile shown;  // name, full path, size, time of last write, records, SHA-256 or ""
  DoseUnit stored = DoseUnit::JoulePerSquareMetre;  // what its dose column was read as
  // How it was read: --dose, --weight and --split as given, "" for the
  // default reading (summary_table.h's reading fields).
  std::string doseColumn;
  std::string weightColumn;
  std::string split;
  // The warnings of its reading (a suspicious split) where it was read
  // once for several runs; a run that read it for itself keeps its own.
  std::vector<std::string> warnings;
  // Its distribution, once a run has described its doses: every
  // realization's and then all particles', with each row's mean in the
  // unit of a run that asked for it (the other stays empty).
  bool described = false;
  bool weighted = false;
  double weight = 0.0;  // of all its particles, where weighted
  std::vector<DoseDistribution> rows;
  std::vector<double> meansJoule;  // J/m^2, one per row
  std::vector<double> meansMilli;  // mJ/cm^2
  std::optional<CountedFile> histogram;
  // With --time: its residence times by realization and all, and the
  // column they came from. Written to a results file, not read back.
  std::vector<DoseDistribution> residence;
  std::string timeColumn;
};

struct StudyRun {
  SummaryRow row;  // as the summary table and the page show it, figures included
  // A completed run's realizations, realization 1 first.
  std::vector<int32_t> counts;
  std::vector<float> reds;
  std::optional<std::size_t> file;    // the StudyFile it read, where it read one
  std::vector<std::string> warnings;  // its own, one line each without the line end
  // The questions after the RED the batch asked of a completed run (its
  // red_bias is in its row): its convergence, and its fractions below the
  // doses of --below, a row per realization and one of all. Written to a
  // results file, not read back: a merge reads no doses to ask them of.
  bool redBiasAsked = false;
  std::optional<RunConvergence> convergence;
  std::vector<double> belowDoses;
  std::vector<std::vector<double>> below;
};

struct StudyResults {
  std::string version;                 // "uvred 1.0"
  std::vector<std::string> arguments;  // the command line after the program's name
  std::vector<StudyFile> files;
  std::vector<StudyRun> runs;
  std::vector<std::string> warnings;  // the batch's own (the reading threads), not a run's
};

// Whether the batch's tables name each run's organism and the unit its
// doses were read in: a study of organisms, or a batch whose doses were
// read in mJ/cm^2; a batch of settings files read as the solver writes
// its dose, J/m^2, keeps its tables as they have always been.
bool studyColumns(const StudyResults& results);

// The means of the rows in `unit`, empty where no run asked for them.
std::vector<double>& meansIn(StudyFile& file, DoseUnit unit);
const std::vector<double>& meansIn(const StudyFile& file, DoseUnit unit);

// Keeps what a run's doses gave (distributionOfRun) with its file: the
// rows, the weight and the histogram the first time, the means in the
// run's unit the first time that unit is asked for.
void keepDistribution(StudyFile& file, const RunDistribution& distribution);

// The distribution of a completed run of the file in `unit`, the file
// described in it, with the run's REDs and mean RED beside the rows.
RunDistribution distributionOf(const StudyFile& file, DoseUnit unit, const StudyRun& run);

// The name of the run in the tables and the picture: its settings file, or
// "MS2 on run01.dpm" for an organism's.
std::string runLabel(const SummaryRow& row);
