// A second process for the Windows platform tests, standing in for DZH: it holds a
// store file open with a given share mode, or shows a dialog titled like DZH's
// custom-data manager. It says "ready" on standard output once it is in place.
//
//   platform_helper hold PATH none|read|readwrite|all
//       keeps PATH open for reading until standard input ends
//   platform_helper dialog unicode|ansi
//       shows a "#32770" window titled "自定义数据管理器", registered through the
//       Unicode API or through the ANSI API with the title's code-page-936 bytes;
//       prints "closed" and exits 0 when it is asked to close (WM_SYSCOMMAND,
//       SC_CLOSE), exits 3 after 30 s without that
//   platform_helper console COMMAND-LINE
//       starts COMMAND-LINE in a console of its own, as Explorer starts a console
//       program, with this process's standard handles; exits with its exit code (copied
//       as explorer.exe, it stands in for Explorer)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

int Hold(const wchar_t *path, const wchar_t *share)
{
    DWORD mode = 0;
    if (!std::wcscmp(share, L"read"))
        mode = FILE_SHARE_READ;
    else if (!std::wcscmp(share, L"readwrite"))
        mode = FILE_SHARE_READ | FILE_SHARE_WRITE;
    else if (!std::wcscmp(share, L"all"))
        mode = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    else if (std::wcscmp(share, L"none") != 0)
        return 2;
    HANDLE h = CreateFileW(path, GENERIC_READ, mode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::printf("open failed %lu\n", GetLastError());
        std::fflush(stdout);
        return 1;
    }
    std::printf("ready acp=%u\n", GetACP());
    std::fflush(stdout);
    char buf[64];
    while (std::fgets(buf, sizeof buf, stdin)) {
    }
    CloseHandle(h);
    return 0;
}

int Dialog(const wchar_t *api)
{
    // 自定义数据管理器, and the same in code page 936.
    const wchar_t *titleW = L"\u81EA\u5B9A\u4E49\u6570\u636E\u7BA1\u7406\u5668";
    const char titleA[] = "\xD7\xD4\xB6\xA8\xD2\xE5\xCA\xFD\xBE\xDD\xB9\xDC\xC0\xED\xC6\xF7";
    HWND hwnd = nullptr;
    if (!std::wcscmp(api, L"unicode"))
        hwnd = CreateWindowExW(0, L"#32770", titleW, WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    else if (!std::wcscmp(api, L"ansi"))
        hwnd = CreateWindowExA(0, "#32770", titleA, WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    else
        return 2;
    if (!hwnd) {
        std::printf("window failed %lu\n", GetLastError());
        std::fflush(stdout);
        return 1;
    }
    std::printf("ready acp=%u\n", GetACP());
    std::fflush(stdout);
    const ULONGLONG deadline = GetTickCount64() + 30000;
    while (GetTickCount64() < deadline) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == hwnd && msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_CLOSE) {
                std::printf("closed\n");
                std::fflush(stdout);
                DestroyWindow(hwnd);
                return 0;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    DestroyWindow(hwnd);
    return 3;
}

int Console(const wchar_t *commandLine)
{
    std::wstring line = commandLine;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "cannot start: error %lu\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return int(code);
}

}  // namespace

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return 2;
    int rc = 2;
    if (argc == 4 && !std::wcscmp(argv[1], L"hold"))
        rc = Hold(argv[2], argv[3]);
    else if (argc == 3 && !std::wcscmp(argv[1], L"dialog"))
        rc = Dialog(argv[2]);
    else if (argc == 3 && !std::wcscmp(argv[1], L"console"))
        rc = Console(argv[2]);
    else
        std::fprintf(stderr, "usage: platform_helper hold PATH none|read|readwrite|all | dialog unicode|ansi | console COMMAND-LINE\n");
    LocalFree(argv);
    return rc;
}
