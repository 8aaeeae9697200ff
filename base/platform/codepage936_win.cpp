// Code page 936 through the system's own conversion (Windows).
#include "base/platform/codepage936.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace lumenra::platform {

// The system's own conversion for code page 936.
QString DecodeCodePage936(QByteArrayView bytes)
{
    const int n = MultiByteToWideChar(936, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    QString out(n, Qt::Uninitialized);
    MultiByteToWideChar(936, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t *>(out.data()), n);
    return out;
}

// Characters the code page lacks become "?": without WC_NO_BEST_FIT_CHARS Windows
// writes look-alikes instead (² as "2", ¢ as a double-byte character), which read
// back as other text.
QByteArray EncodeCodePage936(QStringView text)
{
    const auto *w = reinterpret_cast<const wchar_t *>(text.utf16());
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    const int n = WideCharToMultiByte(936, flags, w, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray out(n, Qt::Uninitialized);
    WideCharToMultiByte(936, flags, w, int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace lumenra::platform
