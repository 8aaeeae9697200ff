// The console on POSIX systems: streams take bytes as they are, no console of its own.
#include "base/platform/console.h"

#include <unistd.h>

namespace lumenra::platform {

bool IsTerminal(std::FILE *stream) { return ::isatty(::fileno(stream)) == 1; }

// Standard output takes bytes as they are here.
void SetStandardStreamsBinary() {}

bool HasOwnConsole() { return false; }

}  // namespace lumenra::platform
