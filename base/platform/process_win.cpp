// Process-wide settings on Windows: neither signal nor large pages to set.
#include "base/platform/process.h"

namespace lumenra::platform {

void IgnoreFileSizeLimitSignal() {}

// Large pages need a privilege that users do not hold: nothing to ask for.
void PreferLargePages(void *, qsizetype) {}

}  // namespace lumenra::platform
