// A realization under a tenth of the particles of the largest one is no
// realization of a steady sample but a sign that the split's reference
// recurs inside one. The largest, not the median: a file split into many
// fragments has a fragment for its median.
#pragma once

#include "base/warning.h"
#include "particles/dose_table.h"

// The warnings of a suspicious split of the table's realizations: one for
// each of the first five such realizations, then one of how many more; none
// for a single realization.
Warnings suspiciousSplitWarnings(const DoseTable& table);
