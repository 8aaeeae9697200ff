// The rule files of the rule chooser: the .qov files below a folder.
#include "app/collect/rulefiles.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace lumenra::app {

QStringList ListRuleFiles(const QString &folder, int depth)
{
    QStringList found;
    const QDir root(folder);
    std::function<void(const QString &, int)> walk = [&](const QString &relative, int level) {
        const QDir dir(relative.isEmpty() ? folder : root.filePath(relative));
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo &info : entries) {
            if (info.isSymLink() || info.isShortcut() || info.isJunction())
                continue;
            const QString name = info.fileName();
            const QString path = relative.isEmpty() ? name : relative + u'/' + name;
            if (info.isFile() && name.size() > 4 &&
                name.right(4).compare(QLatin1String(".qov"), Qt::CaseInsensitive) == 0)
                found.append(path.left(path.size() - 4));
        }
        if (level >= depth)
            return;
        for (const QFileInfo &info : entries) {
            if (info.isSymLink() || info.isShortcut() || info.isJunction() || !info.isDir() ||
                info.fileName().startsWith(u'.'))
                continue;
            walk(relative.isEmpty() ? info.fileName() : relative + u'/' + info.fileName(), level + 1);
        }
    };
    walk(QString(), 0);
    return found;
}

}  // namespace lumenra::app
