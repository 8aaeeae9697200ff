#include "store/storepaths.h"

#include "base/fspath.h"

#include <QDir>

namespace lumenra::store {

namespace {

// Every pair of backslashes becomes one, scanning left to right without overlap. A
// leading "\\" (a network path such as \\nas\dzh) is kept, since collapsing it would
// point somewhere else entirely.
QString CollapseBackslashes(const QString &path)
{
    static const QString two(2, QLatin1Char('\\'));
    if (path.startsWith(two) && !path.startsWith(QString(3, QLatin1Char('\\'))))
        return two + path.mid(2).replace(two, QStringLiteral("\\"));
    QString p = path;
    return p.replace(two, QStringLiteral("\\"));
}

}  // namespace

QString SelfDataFolder(const QString &root)
{
    return CollapseBackslashes(root + QStringLiteral("\\USERDATA\\SelfData\\"));
}

QString SeriesFolder(const QString &root, const QString &name)
{
    return CollapseBackslashes(root + QStringLiteral("\\USERDATA\\SelfData\\") + name + QLatin1Char('\\'));
}

QString SeriesFileName(int codeNumber)
{
    const QString digits = (QStringLiteral("00000") + QString::number(codeNumber)).right(6);
    return (codeNumber < 600000 ? QStringLiteral("SZ") : QStringLiteral("SH")) + digits + QStringLiteral(".Dat");
}

QString UnrelatedFilePath(const QString &root, const QString &name)
{
    return SelfDataFolder(root) + name + QStringLiteral(".oth");
}

QString StringFilePath(const QString &root, const QString &name)
{
    return root + QStringLiteral("\\USERDATA\\SelfData\\") + name + QStringLiteral(".str");
}

Status MakeFolderPath(const QString &path)
{
    if (QDir().mkpath(ToFsPath(path)))
        return Status::Ok();
    return Status::PathNotFound(QStringLiteral("MakeFolderPath"), path + QStringLiteral(": 无法创建文件夹"));
}

}  // namespace lumenra::store
