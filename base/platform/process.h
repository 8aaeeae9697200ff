#pragma once
// Settings of this process as a whole: the file-size-limit signal and large pages.
#include <QtGlobal>

namespace lumenra::platform {

// POSIX: ignores SIGXFSZ, so that a write past a file-size limit (ulimit -f) fails
// with EFBIG and is reported, instead of ending the process half-way. Elsewhere a no-op.
void IgnoreFileSizeLimitSignal();

// Asks the system to back a large buffer that is about to be filled with large pages
// (Linux: transparent huge pages), which saves most of the page faults of its first
// touch and much of the cost of giving it back. Only a hint: nothing else changes, and
// where it is not supported nothing happens.
void PreferLargePages(void *data, qsizetype bytes);

}  // namespace lumenra::platform
