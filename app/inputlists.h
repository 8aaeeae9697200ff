#pragma once
// The three input-file lists without their widgets: the file check a dropped file must
// pass, the entries (store/listentry.h), the list files beside the program and the
// count shown on the overall progress bar.
#include "base/result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace lumenra::app {

enum class ListKind { Series, Strings, Unrelated };  // 文件列表, 文件列表2, 文件列表3

inline constexpr ListKind kAllLists[] = {ListKind::Series, ListKind::Strings, ListKind::Unrelated};

// "文件列表.txt", "文件列表2.txt", "文件列表3.txt".
QString ListFileName(ListKind kind);

// The program directory from the executable's folder: native separators and exactly
// one separator at the end (a drive or file-system root keeps its single one).
QString ProgramDirectory(const QString &executableFolder);

enum class FileCheck {
    Passed,    // the first line is long enough and the second line has the list's shape
    Ignored,   // no line break after a first line of five characters or more: skipped quietly
    Rejected,  // the second line does not look like the list's format: reported
};

// The check at drop time: first line longer than four characters, then the second
// line's shape (related series: a tab and at least three fields; the others: a tab).
FileCheck CheckDroppedFile(ListKind kind, const QString &path);

// The check at load time: only the first-line rule (missing, unreadable or a folder
// fails it too).
bool PassesFirstLineRule(const QString &path);

// The message for a rejected file.
QString RejectMessage(const QString &path);

enum class DropResult { Added, Duplicate, Ignored, Rejected };

// Checks one dropped path and appends its entry unless it fails or is already listed.
DropResult AddDroppedFile(ListKind kind, QStringList &entries, const QString &path);

// Removes entry row; false when there is no such row.
bool RemoveEntry(QStringList &entries, int row);

// The list file's text before the writer's final CR LF: every entry followed by CR LF.
QString ListFileText(const QStringList &entries);

// Rewrites the list file in the program directory.
Status SaveList(const QString &programDir, ListKind kind, const QStringList &entries);

// The entries of the list file whose file still passes the first-line rule, in order.
// dropped, when given, receives every entry left out that has no "|": the web tasks
// "【remark】address" that the rule wizard adds name no file, so loading drops them.
QStringList LoadList(const QString &programDir, ListKind kind,
                     const std::function<void(const QString &)> &dropped = {});

}  // namespace lumenra::app
