/*
 * Judges whether a typed folder is the installation folder of one of two programs, and words the
 * problem when it is not. The public functions supply the folder names and program words, while
 * Check and Problem do the work for both. The text is cleaned first, then its last folders are
 * compared by name, and only then is the disk looked at. The resulting RootCheck carries the
 * cleaned root, the verdict and, for a folder inside the store, the likely root to the message
 * functions.
 */
#include "store/roots.h"

#include "base/fspath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace lumenra::store {

namespace {

bool IsBlank(QChar c) { return c.isSpace() || c == QChar(0x3000); }

QString TrimBlanks(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && IsBlank(text[from]))
        ++from;
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

bool IsSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// The path's folders, separators of either kind, empty pieces dropped.
QStringList Pieces(const QString &path)
{
    // Both "D:\dzh\USERDATA" and "D:/dzh//USERDATA/" give D:, dzh, USERDATA. Leading separators
    // are lost, so the pieces serve for comparing names and not for rebuilding a path.
    QStringList out;
    QString piece;
    for (QChar c : path) {
        if (IsSeparator(c)) {
            if (!piece.isEmpty())
                out.append(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        out.append(piece);
    return out;
}

// The root with the last n folders taken off, separators as typed.
QString DropLast(const QString &root, int n)
{
    // "D:\dzh\USERDATA\SelfData" with n = 2 moves end from 24 to 16, then to 7, and the last loop
    // takes off the separator, leaving "D:\dzh".
    qsizetype end = root.size();
    for (int k = 0; k < n; ++k) {
        while (end > 0 && IsSeparator(root[end - 1]))
            --end;
        while (end > 0 && !IsSeparator(root[end - 1]))
            --end;
    }
    // The separator of a drive root stays, so "D:\USERDATA" gives "D:\" and not "D:"; end > 1
    // likewise keeps a single leading separator.
    while (end > 1 && IsSeparator(root[end - 1]) && !(end == 3 && root[1] == QLatin1Char(':')))
        --end;
    return root.left(end);
}

bool IsFolder(const QString &path) { return QFileInfo(ToFsPath(path)).isDir(); }

// The data folder names compare as Windows compares them: ignoring case.
bool Same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

RootCheck Check(const QString &root, const QString &dataFolder, const QString &innerFolder)
{
    RootCheck c;
    c.root = CleanRootText(root);
    const QStringList pieces = Pieces(c.root);
    const qsizetype n = pieces.size();
    // The names are tested before the disk, so a path ending in the data folder is InsideStore
    // whether or not it exists.
    if (n >= 1 && Same(pieces[n - 1], dataFolder)) {
        c.verdict = RootCheck::Verdict::InsideStore;
        c.probably = DropLast(c.root, 1);
    } else if (n >= 2 && Same(pieces[n - 1], innerFolder) && Same(pieces[n - 2], dataFolder)) {
        c.verdict = RootCheck::Verdict::InsideStore;
        c.probably = DropLast(c.root, 2);
    } else if (!c.root.isEmpty() && IsFolder(c.root + QLatin1Char('\\') + dataFolder)) {
        c.verdict = RootCheck::Verdict::Installation;
    }
    return c;
}

QString Problem(const RootCheck &c, const QString &dataFolder, const QString &program, const QString &rootWord)
{
    // An empty text means there is no problem.
    switch (c.verdict) {
    case RootCheck::Verdict::Installation:
        return {};
    case RootCheck::Verdict::InsideStore:
        // The five texts go in with one arg call, so a percent sign and digit inside a path are
        // not taken for a place to fill.
        return QStringLiteral("%1 是%2的 %3 文件夹，%4应是 %5。")
            .arg(DisplayPath(c.root), program, dataFolder, rootWord, DisplayPath(c.probably));
    case RootCheck::Verdict::NotInstallation:
        break;
    }
    return QStringLiteral("%1 下没有 %2 文件夹，看起来不是%3的安装目录。")
        .arg(DisplayPath(c.root), dataFolder, program);
}

}  // namespace

QString CleanRootText(const QString &text)
{
    QString t = TrimBlanks(text);
    // A lone quote mark would otherwise pass as both the opening and the closing one.
    if (t.size() >= 2) {
        const QChar first = t.front(), last = t.back();
        const bool quoted = (first == QLatin1Char('"') && last == QLatin1Char('"')) ||
                            (first == QLatin1Char('\'') && last == QLatin1Char('\'')) ||
                            (first == QChar(0x201C) && last == QChar(0x201D));
        // One matching pair is removed, and blanks inside it are trimmed as well.
        if (quoted)
            t = TrimBlanks(t.mid(1, t.size() - 2));
    }
    return t;
}

RootCheck CheckDzhRoot(const QString &root)
{
    return Check(root, QStringLiteral("USERDATA"), QStringLiteral("SelfData"));
}

RootCheck CheckTdxRoot(const QString &root) { return Check(root, QStringLiteral("T0002"), QStringLiteral("signals")); }

QString DzhRootProblem(const RootCheck &check)
{
    return Problem(check, QStringLiteral("USERDATA"), QStringLiteral("大智慧"), QStringLiteral("大智慧根目录"));
}

QString TdxRootProblem(const RootCheck &check)
{
    return Problem(check, QStringLiteral("T0002"), QStringLiteral("通达信"), QStringLiteral("通达信目录"));
}

// For an Installation verdict the problem text is empty and only the bare question would remain,
// so this is meant for the other verdicts.
QString DzhRootQuestion(const RootCheck &check) { return DzhRootProblem(check) + QStringLiteral("仍要导入吗？"); }

QString TdxRootQuestion(const RootCheck &check) { return TdxRootProblem(check) + QStringLiteral("仍要导入吗？"); }

}  // namespace lumenra::store
