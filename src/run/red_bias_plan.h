// Which run each run's RED bias is taken against (--bias-against NAME): on
// each particle file, the run of the settings file that NAME names, as the
// command line gives it or by its file name. A bias compares two organisms
// on the same particles, so a run on a file where no run of NAME reads is
// refused before any run, as is a NAME that names two different settings
// files on one file; the same settings file given twice is one reference.
// A run whose settings file could not be read has no particle file, and so
// no bias; neither do the runs of a reference whose settings file could not
// be read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "output/summary_table.h"

struct BiasPlan {
  // For each run of the batch, the index of its reference run; none
  // without --bias-against or where there is none to be had.
  std::vector<std::optional<std::size_t>> references;
  std::string fault;  // why the batch is refused, as a usage error; "" none
};

// The plan for runs given by their settings files as the command line names
// them and the particle files they name, resolved ("" for a run whose
// settings file could not be read); `name` "" for none.
BiasPlan planRedBias(const std::string& name, const std::vector<std::string>& settingsFiles,
                     const std::vector<std::string>& particleFiles);

// The RED bias of a run's row over its reference's, both completed.
std::optional<float> redBiasOfRows(const SummaryRow& run, const SummaryRow& reference);
