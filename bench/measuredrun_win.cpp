// The measured child run on Windows: CreateProcess with the output handles, the peak
// working set read while it runs.
#include "bench/measuredrun.h"

#include "base/fspath.h"
#include "base/platform/files.h"

#include <algorithm>
#include <chrono>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <psapi.h>

namespace lumenra::platform {

namespace {

// Quotes one argument the way the C runtime's command-line parser splits it again.
std::wstring QuoteArgument(const std::wstring &arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L'"';
}

}  // namespace

MeasuredRun RunMeasured(const QStringList &command, const QString &outputPath)
{
    MeasuredRun run;
    if (command.isEmpty())
        return run;
    std::wstring line;
    for (const QString &a : command) {
        if (!line.empty())
            line += L' ';
        line += QuoteArgument(a.toStdWString());
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out = CreateFileW(SystemPath(ToFsPath(outputPath)).toStdWString().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                             &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE || nul == INVALID_HANDLE_VALUE) {
        if (out != INVALID_HANDLE_VALUE)
            CloseHandle(out);
        if (nul != INVALID_HANDLE_VALUE)
            CloseHandle(nul);
        return run;
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nul;
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi{};
    const auto t0 = std::chrono::steady_clock::now();
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(out);
    CloseHandle(nul);
    if (!started)
        return run;
    // The peak working set is read while the child runs too: Wine reports none for a
    // process that has ended.
    auto notePeak = [&] {
        PROCESS_MEMORY_COUNTERS pmc{};
        pmc.cb = sizeof pmc;
        if (GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc))
            run.peakKb = std::max(run.peakKb, long(pmc.PeakWorkingSetSize / 1024));
    };
    while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT)
        notePeak();
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    notePeak();
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code))
        run.status = int(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return run;
}

}  // namespace lumenra::platform
