// The console on Windows: binary streams and whether Explorer made the console.
#include "base/platform/console.h"

#include <cstdio>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <tlhelp32.h>

namespace lumenra::platform {

bool IsTerminal(std::FILE *stream) { return _isatty(_fileno(stream)) != 0; }

namespace {

// The file name of the process that started this one ("explorer.exe"), or empty.
std::wstring ParentProcessName()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return {};
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == self)
            parent = entry.th32ParentProcessID;
    std::wstring name;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); parent && more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == parent)
            name = entry.szExeFile;
    CloseHandle(snapshot);
    return name;
}

}  // namespace

bool HasOwnConsole()
{
    // A console of its own alone is not enough: a program started without a window
    // (CREATE_NO_WINDOW) or by the Task Scheduler has one too, and must not wait. Explorer
    // starts the program for a double-click, a shortcut and the Start menu.
    DWORD ids[2];
    if (GetConsoleProcessList(ids, 2) != 1)
        return false;
    const std::wstring parent = ParentProcessName();
    const size_t slash = parent.find_last_of(L"\\/");
    const std::wstring file = slash == std::wstring::npos ? parent : parent.substr(slash + 1);
    return _wcsicmp(file.c_str(), L"explorer.exe") == 0;
}

void SetStandardStreamsBinary()
{
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace lumenra::platform
