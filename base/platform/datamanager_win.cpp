// Closing DZH's custom-data manager window (Windows).
#include "base/platform/datamanager.h"

#include "base/codec.h"

#include <QByteArray>
#include <QString>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace lumenra::platform {

void CloseDataManagerDialog()
{
    // By the Unicode title first: that finds the dialog whatever the system's ANSI code
    // page, and also when it was registered through the Unicode API. Then by the title's
    // code-page-936 bytes, which is how DZH, an ANSI program, names it on a system whose
    // ANSI code page is another one (the bytes then stand for other characters).
    const QString title = QStringLiteral("自定义数据管理器");
    HWND hwnd = FindWindowExW(nullptr, nullptr, L"#32770", reinterpret_cast<const wchar_t *>(title.utf16()));
    if (!hwnd) {
        const QByteArray ansi = codec::Encode(title);
        hwnd = FindWindowExA(nullptr, nullptr, "#32770", ansi.constData());
    }
    if (hwnd)
        PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace lumenra::platform
