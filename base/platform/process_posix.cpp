// Process-wide settings on POSIX systems: SIGXFSZ and transparent huge pages.
#include "base/platform/process.h"

#include <csignal>
#include <cstdint>
#include <sys/mman.h>

namespace lumenra::platform {

void IgnoreFileSizeLimitSignal() { ::signal(SIGXFSZ, SIG_IGN); }

void PreferLargePages(void *data, qsizetype bytes)
{
#ifdef MADV_HUGEPAGE
    // Only the whole 2 MiB pages inside the buffer.
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + uintptr_t(bytes)) & ~(kLargePage - 1);
    if (to > from)
        (void)::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);  // a hint: a refusal changes nothing
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace lumenra::platform
