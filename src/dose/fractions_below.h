// The share of a run's particles (or of their weight) that received less
// than a given dose: what a regulator asks of the flow that falls short.
// The doses asked for are in mJ/cm^2; a stored dose (J/m^2, or mJ/cm^2 where
// the file holds that) is below D when it is below the smallest float whose
// dose in mJ/cm^2 is D or more, found once for each D, so that every
// particle costs one float comparison and the answer is the one the
// division by 10 would give.
#pragma once

#include <vector>

#include "dose/dose_columns.h"
#include "dose/dose_unit.h"

// The stored dose, in `stored`, from which on a dose is no longer below
// `milliJoules`.
float storedDoseFrom(double milliJoules, DoseUnit stored = DoseUnit::JoulePerSquareMetre);

// For each column and then for all of them together (one more row than
// columns), the fraction below each dose: the particles below over the
// particles, or with weights the weight below over the weight, each summed
// in double in file order within a column and the columns' sums added in
// order for the last row. On up to `threads` threads, the same whatever the
// threads. A row without particles, or whose weights sum to 0, gives NaN.
std::vector<std::vector<double>> fractionsBelow(const std::vector<DoseColumn>& columns,
                                                const std::vector<double>& milliJoules, int threads,
                                                DoseUnit stored = DoseUnit::JoulePerSquareMetre);
