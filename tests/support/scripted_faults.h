// A fault point for tests, linked in place of the product's: it lets the
// operating-system seam go ahead until the n-th call of a kind, which fails
// with the given errno, so that every error path runs without a faulty disk.
#pragma once

#include "base/os.h"

namespace faults {

// Arms the n-th call (from 1) of `call` to fail with `error`; n = 0 disarms.
void failNth(os::Call call, int n, int error);
void disarm();
// Whether the armed call is still to come.
bool armed();

}  // namespace faults
