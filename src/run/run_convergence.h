// How a completed run's RED converges with its particles (dose/convergence.h),
// with the bootstrap beside it where one is asked for, worked out in one
// place for every output that shows it (the convergence table, the
// picture's panel, the report page) and for the Python module.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dose/bootstrap.h"
#include "dose/convergence.h"
#include "output/dose_picture.h"
#include "run/run_distribution.h"

struct ConvergenceAsked {
  double precision = 1.0;  // percent of the RED
  int32_t bootstrap = 0;   // resamplings; 0 none
  uint64_t seed = 1;
};

// Whether a precision in percent (above 0, up to 100) and a number of
// resamplings (1 to mostBootstrapReplicates) can be asked for; what they
// are not, for the command line and the module to say after the value.
bool precisionAllowed(double percent);
inline const char* const precisionWanted =
    "is not a percentage above 0 and up to 100 (1 for +-1% of the RED)";
bool resamplingsAllowed(long long count);
std::string resamplingsWanted();

struct RunConvergence {
  Convergence convergence;
  std::optional<BootstrapInterval> bootstrap;
};

// The convergence of `run` under its model and coefficients, on up to
// `threads` threads, the same whatever the threads. A bootstrap's 4 bytes a
// particle (and a realization a replicate) that cannot be had raise FatalError OutOfMemory naming
// the particle file.
RunConvergence convergenceOfRun(const CompletedRun& run, ModelCode modelCode, float a, float b,
                                const ConvergenceAsked& asked, int threads);

// The series as the picture's panel draws it: half-widths in percent of the
// run's mean RED.
PictureConvergence pictureSeriesOf(const Convergence& convergence);
