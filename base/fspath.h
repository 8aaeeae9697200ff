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

// The file-name part of a path: the text after its last separator.
inline QString FileNamePart(const QString &path)
{
    qsizetype cut = path.lastIndexOf(QLatin1Char('\\'));
#ifndef Q_OS_WIN
    cut = std::max(cut, path.lastIndexOf(QLatin1Char('/')));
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
