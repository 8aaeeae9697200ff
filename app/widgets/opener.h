#pragma once
// The shell's "open" action for files and web addresses, as a service the collection
// windows go through so that tests see what would be opened; and which targets may be
// opened at all.
#include <QString>
#include <QUrl>

#include <optional>

namespace lumenra::app {

class Opener {
public:
    virtual ~Opener() = default;
    // Hands a checked file or web address to the system's default program.
    virtual void open(const QUrl &target) = 0;
};

// What "外部打开" and the help button may open: an existing regular file (not a link)
// with the extension .txt, .csv, .htm or .html, or an address whose scheme is http or
// https. Anything else gives nothing and a reason.
std::optional<QUrl> SafeOpenTarget(const QString &target, QString *reason = nullptr);
inline const QString kRefusedOpenMessage =
    QStringLiteral("只能打开文本文件（.txt .csv .htm .html）或 http/https 网址：");

class QtOpener : public Opener {
public:
    void open(const QUrl &target) override;
};

}  // namespace lumenra::app
