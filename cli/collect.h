#pragma once
// lumenra-cli collect: runs the collection of a rule file and prints the source text.
#include "cli/options.h"

namespace lumenra::cli {

// Exit status: 0 collected, 1 the rule file or a fetch failed.
int RunCollectCommand(const Options &options);

}  // namespace lumenra::cli
