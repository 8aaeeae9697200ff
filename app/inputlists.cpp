#include "app/inputlists.h"

#include "base/platform.h"
#include "base/textfile.h"
#include "store/listentry.h"

#include <QDir>

namespace lumenra::app {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The first line must be longer than four characters: its CR LF lies beyond the 5th
// character. Returns the position of that CR LF, or -1.
qsizetype FirstBreakAfterFirstLine(const QString &text)
{
    const qsizetype at = text.indexOf(kCrLf);
    return at >= 5 ? at : -1;
}

QString ReadOrEmpty(const QString &path)
{
    if (path.isEmpty())
        return {};
    Result<QString> r = ReadTextFileAsIs(path);
    return r.ok() ? r.value : QString();
}

}  // namespace

QString ListFileName(ListKind kind)
{
    switch (kind) {
    case ListKind::Series:
        return QStringLiteral("文件列表.txt");
    case ListKind::Strings:
        return QStringLiteral("文件列表2.txt");
    case ListKind::Unrelated:
        return QStringLiteral("文件列表3.txt");
    }
    return {};
}

QString ProgramDirectory(const QString &executableFolder)
{
    const QString sep = QDir::separator();
    QString dir = QDir::toNativeSeparators(executableFolder) + sep;
    if (dir.endsWith(sep + sep))
        dir.chop(1);
    return dir;
}

FileCheck CheckDroppedFile(ListKind kind, const QString &path)
{
    const QString text = ReadOrEmpty(path);
    const qsizetype first = FirstBreakAfterFirstLine(text);
    if (first < 0)
        return FileCheck::Ignored;
    const qsizetype from = first + kCrLf.size();
    const qsizetype next = text.indexOf(kCrLf, from);
    const QString second = text.mid(from, next < 0 ? -1 : next - from);
    if (!second.contains(QLatin1Char('\t')))
        return FileCheck::Rejected;
    if (kind == ListKind::Series && second.split(QLatin1Char('\t')).size() < 3)
        return FileCheck::Rejected;
    return FileCheck::Passed;
}

bool PassesFirstLineRule(const QString &path)
{
    return FirstBreakAfterFirstLine(ReadOrEmpty(path)) >= 0;
}

QString RejectMessage(const QString &path)
{
    return path + kCrLf + QStringLiteral("内容格式不对");
}

DropResult AddDroppedFile(ListKind kind, QStringList &entries, const QString &path)
{
    switch (CheckDroppedFile(kind, path)) {
    case FileCheck::Ignored:
        return DropResult::Ignored;
    case FileCheck::Rejected:
        return DropResult::Rejected;
    case FileCheck::Passed:
        break;
    }
    const QString entry = store::ListEntry::ForFile(path).text();
    if (entries.contains(entry, platform::PathsIgnoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive))
        return DropResult::Duplicate;
    entries.append(entry);
    return DropResult::Added;
}

bool RemoveEntry(QStringList &entries, int row)
{
    if (row < 0 || row >= entries.size())
        return false;
    entries.removeAt(row);
    return true;
}

QString ListFileText(const QStringList &entries)
{
    QString text;
    for (const QString &e : entries)
        text += e + kCrLf;
    return text;
}

Status SaveList(const QString &programDir, ListKind kind, const QStringList &entries)
{
    return WriteTextFile(programDir + ListFileName(kind), ListFileText(entries));
}

QStringList LoadList(const QString &programDir, ListKind kind, const std::function<void(const QString &)> &dropped)
{
    QStringList entries;
    const QString text = ReadOrEmpty(programDir + ListFileName(kind));
    if (FirstBreakAfterFirstLine(text) < 0)
        return entries;
    for (const QString &piece : text.split(kCrLf)) {
        if (PassesFirstLineRule(store::ListEntry::Parse(piece).path))
            entries.append(piece);
        else if (dropped && !piece.isEmpty() && !piece.contains(QLatin1Char('|')))
            dropped(piece);
    }
    return entries;
}

}  // namespace lumenra::app
