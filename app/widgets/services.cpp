// The Qt side of the collection windows' services (questions, input boxes, the opener),
// and which files and addresses may be opened.
#include "app/widgets/services.h"

#include "base/fspath.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace lumenra::app {

// Checks what may be opened, and carries out the dialogs and the hand-over to the desktop through
// Qt. SafeOpenTarget tries the text as a web address first and as a local file second, returning
// an http, https or file URL. QtOpener::open checks nothing itself, so a target has to pass
// SafeOpenTarget before it.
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
    // Text with any other scheme ends up here as a path; C:\notes.txt, for one, never matches http
    // or https.
    const QFileInfo info(ToFsPath(text));
    // exists() and isFile() follow a link to its target, so the link itself needs its own test.
    if (!info.exists() || info.isSymLink() || !info.isFile())
        return refuse(QStringLiteral("not an existing regular file"));
    static const QStringList kTextSuffixes = {QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("htm"),
                                              QStringLiteral("html")};
    // suffix() is the part after the last dot: a.txt.exe counts as exe and is refused.
    if (!kTextSuffixes.contains(info.suffix(), Qt::CaseInsensitive))
        return refuse(QStringLiteral("not a text file"));
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

bool QtQuestions::askYesNo(const QString &title, const QString &text)
{
    return QMessageBox::question(parent_, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

std::optional<QString> QtInputBoxes::input(const QString &title, const QString &prompt, const QString &preset)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent_, title, prompt, QLineEdit::Normal, preset, &ok);
    // Accepting an empty box returns an empty string, which callers can tell from cancelling.
    if (!ok)
        return std::nullopt;
    return answer;
}

void QtOpener::open(const QUrl &target) { QDesktopServices::openUrl(target); }

}  // namespace lumenra::app
