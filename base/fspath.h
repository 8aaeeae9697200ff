#pragma once
// Paths are built with backslashes, as Windows and DZH spell them. Where "/"
// separates folders, a backslash is taken as a separator too.
#include <QString>

#include <algorithm>

namespace lumenra {

inline QString ToFsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return path;
#else
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
#endif
}

// A path as log lines and messages show it: every separator in the system's own form
// (a root typed with "/" and the store's "\USERDATA\SelfData\..." no longer mixed).
inline QString DisplayPath(const QString &path)
{
#ifdef Q_OS_WIN
    QString p = path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return p;
#else
    return ToFsPath(path);
#endif
}

// The file-name part of a path: the text after its last separator. Both "\\" and "/"
// separate, on Windows too: Qt's own paths there (temporary folders, file dialogs,
// drops) are written with "/".
inline QString FileNamePart(const QString &path)
{
    qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
#ifdef Q_OS_WIN
    // A drive-relative path ("D:数据.txt"): the drive is no part of the file name.
    if (cut < 0 && path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        cut = 1;
#endif
    return path.mid(cut + 1);
}

// The file name up to, not including, its first "."; a name without "." is whole.
inline QString BaseName(const QString &path)
{
    const QString name = FileNamePart(path);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

}  // namespace lumenra
