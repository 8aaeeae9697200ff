// errno values: their texts and what they mean for a file.
#include "base/platform/errors.h"

#include <cerrno>
#include <cstring>

namespace lumenra::platform {

namespace {

// strerror_r comes in a GNU flavour (returns the text) and an XSI one (fills the buffer).
[[maybe_unused]] const char *PickText(int rc, const char *buf) { return rc == 0 ? buf : nullptr; }
[[maybe_unused]] const char *PickText(const char *text, const char *) { return text; }

}  // namespace

int AccessDeniedError() { return EACCES; }

QString ErrorText(int systemError)
{
    // The common causes in Chinese, as the Chinese Windows the users know words them; the
    // C library's (English) text for the rest.
    switch (systemError) {
    case ENOENT:
        return QStringLiteral("系统找不到指定的文件。");
    case ENOTDIR:
        return QStringLiteral("系统找不到指定的路径。");
    case EACCES:
    case EPERM:
        return QStringLiteral("拒绝访问。");
    case EROFS:
        return QStringLiteral("介质受写入保护。");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("另一个程序正在使用此文件，进程无法访问。");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足。");
    case EDQUOT:
        return QStringLiteral("超出磁盘配额。");
    case EFBIG:
        return QStringLiteral("文件太大。");
    case ENOMEM:
        return QStringLiteral("内存不足，无法完成此操作。");
    case EISDIR:
        return QStringLiteral("这是一个文件夹，不是文件。");
    case EEXIST:
        return QStringLiteral("文件已存在。");
    case ENAMETOOLONG:
        return QStringLiteral("文件名或路径太长。");
    case ELOOP:
        return QStringLiteral("符号链接的层数太多。");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多。");
    case EIO:
        return QStringLiteral("读写设备时出错。");
    case EXDEV:
        return QStringLiteral("不能把文件移到另一个磁盘上。");
    case ENOTEMPTY:
        return QStringLiteral("文件夹不是空的。");
    case EINVAL:
        return QStringLiteral("参数错误。");
    default:
        break;
    }
    char buf[256] = {};
    const char *text = PickText(strerror_r(systemError, buf, sizeof buf), buf);
    if (!text || !*text)
        return QStringLiteral("error %1").arg(systemError);
    return QString::fromLocal8Bit(text);
}

bool IsFileNotFoundError(int e) { return e == ENOENT; }
bool IsPathNotFoundError(int e) { return e == ENOTDIR || e == ENAMETOOLONG || e == ELOOP; }
bool IsAccessDeniedError(int e) { return e == EACCES || e == EPERM || e == EBUSY || e == EROFS || e == ETXTBSY; }

const int kFileNotFoundError = ENOENT;
const int kOutOfMemoryError = ENOMEM;

}  // namespace lumenra::platform
