// The product's fault point: no call is ever made to fail.
#include "base/os.h"

namespace os {
int injectedFault(Call) { return 0; }
}  // namespace os
