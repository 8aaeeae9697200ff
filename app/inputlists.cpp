// The three input lists: their list files, entries from drops and the checks on them.
#include "app/inputlists.h"

#include "base/fspath.h"
#include "base/platform/files.h"
#include "base/textfile.h"
#include "store/inputcheck.h"
#include "store/listentry.h"

#include <QDir>
#include <QFileInfo>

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

namespace {

store::InputKind InputKindOf(ListKind kind)
{
    switch (kind) {
    case ListKind::Series:
        return store::InputKind::Series;
    case ListKind::Strings:
        return store::InputKind::String;
    case ListKind::Unrelated:
        break;
    }
    return store::InputKind::Unrelated;
}

// The most files one message lists by name.
constexpr qsizetype kMostNamed = 20;

}  // namespace

QString CheckListFile(ListKind kind, const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("没有文件名");
    const QFileInfo info(ToFsPath(path));
    if (info.isDir())
        return QStringLiteral("是文件夹，请拖入其中的文件");
    if (!info.exists())
        return QStringLiteral("文件不存在");
    const Status s = store::CheckInputFile(InputKindOf(kind), path);
    if (s.ok())
        return {};
    return s.detail().isEmpty() ? s.message() : s.detail();
}

DropResult AddDroppedFile(ListKind kind, QStringList &entries, const QString &path, QString *reason)
{
    if (const QString why = CheckListFile(kind, path); !why.isEmpty()) {
        if (reason != nullptr)
            *reason = why;
        return DropResult::Refused;
    }
    const QString entry = store::ListEntry::ForFile(path).text();
    if (entries.contains(entry, platform::PathsIgnoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive))
        return DropResult::Duplicate;
    entries.append(entry);
    return DropResult::Added;
}

QString RefusedFilesMessage(const QList<RefusedFile> &refused)
{
    QStringList parts;
    if (refused.size() > 1)
        parts << QStringLiteral("%1 个文件没有加入列表：").arg(refused.size());
    for (qsizetype i = 0; i < refused.size() && i < kMostNamed; ++i)
        parts << DisplayPath(refused[i].path) + kCrLf + refused[i].reason;
    if (refused.size() > kMostNamed)
        parts << QStringLiteral("……另有 %1 个文件").arg(refused.size() - kMostNamed);
    return parts.join(kCrLf + kCrLf);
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
        if (piece.isEmpty())
            continue;
        if (piece.contains(QLatin1Char('|')) && CheckListFile(kind, store::ListEntry::Parse(piece).path).isEmpty())
            entries.append(piece);
        else if (dropped && !piece.contains(QLatin1Char('|')))
            dropped(piece);
    }
    return entries;
}

}  // namespace lumenra::app
