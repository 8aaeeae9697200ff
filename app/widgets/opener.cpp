// Which files and addresses may be opened, and the shell's "open" action for them.
#include "app/widgets/opener.h"

#include "base/fspath.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace lumenra::app {

std::optional<QUrl> SafeOpenTarget(const QString &target, QString *reason)
{
    const auto refuse = [&](const QString &why) -> std::optional<QUrl> {
        if (reason != nullptr)
            *reason = why;
        return std::nullopt;
    };
    const QString text = target.trimmed();
    if (text.isEmpty())
        return refuse(QStringLiteral("empty"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"http" || scheme == u"https")) {
        if (url.host().isEmpty())
            return refuse(QStringLiteral("no host"));
        return url;
    }
    const QFileInfo info(ToFsPath(text));
    if (!info.exists() || info.isSymLink() || !info.isFile())
        return refuse(QStringLiteral("not an existing regular file"));
    static const QStringList kTextSuffixes = {QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("htm"),
                                              QStringLiteral("html")};
    if (!kTextSuffixes.contains(info.suffix(), Qt::CaseInsensitive))
        return refuse(QStringLiteral("not a text file"));
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

void QtOpener::open(const QUrl &target) { QDesktopServices::openUrl(target); }

}  // namespace lumenra::app
