#pragma once
// The exit status of lumenra-cli: one type that every command's handler returns, the
// same three values for every command.
namespace lumenra::cli {

enum class ExitStatus : int {
    Ok = 0,      // the command did what it was asked
    Failed = 1,  // it ran, but some part failed or stored nothing
    Usage = 2,   // the command line was wrong or the input unreadable
};

// The number the process ends with.
constexpr int ExitCode(ExitStatus status) { return static_cast<int>(status); }

}  // namespace lumenra::cli
