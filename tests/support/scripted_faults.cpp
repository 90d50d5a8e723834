/*
 * Keeps one countdown that matching calls run down to the failure.
 */
#include "scripted_faults.h"

namespace faults {
namespace {

os::Call armedCall = os::Call::Open;
int remaining = 0;
int armedError = 0;

}  // namespace

void failNth(os::Call call, int n, int error) {
  armedCall = call;
  remaining = n;
  armedError = error;
}

void disarm() { remaining = 0; }

bool armed() { return remaining != 0; }

}  // namespace faults

namespace os {

int injectedFault(Call call) {
  using namespace faults;
  if (remaining == 0 || call != armedCall) return 0;
  // With n = 2, the first match leaves 1 and returns 0; the second reaches 0 and returns
  // armedError.
  return --remaining == 0 ? armedError : 0;
}

}  // namespace os
