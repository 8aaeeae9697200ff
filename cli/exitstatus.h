#pragma once
// The exit statuses of lumenra-cli, the same for every command.
namespace lumenra::cli {

inline constexpr int kExitOk = 0;      // the command did what it was asked
inline constexpr int kExitFailed = 1;  // it ran, but some part failed or stored nothing
inline constexpr int kExitUsage = 2;   // the command line was wrong or the input unreadable

}  // namespace lumenra::cli
