#pragma once
// The console of the command-line program: terminals, binary streams, its own window.
#include <cstdio>

namespace lumenra::platform {

// True when the stream (stdout, stderr) is a terminal, not a file or a pipe.
bool IsTerminal(std::FILE *stream);

// Standard output and error without line-break translation (Windows turns LF into CR LF
// in text mode, which would double the CR of CR LF text). Elsewhere it does nothing.
void SetStandardStreamsBinary();

// Windows: true when Explorer started the program (a double-click, a shortcut, the
// Start menu) in a console made for it alone, which closes when it ends; false when it
// shares the console of a command prompt, has none, or was started by another program
// (a scheduled task). Elsewhere false.
bool HasOwnConsole();

}  // namespace lumenra::platform
