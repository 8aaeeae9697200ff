#pragma once
// The three input-file lists without their widgets: the file check a dropped file must
// pass (the importers' own readers, store/inputcheck.h), the entries
// (store/listentry.h), the list files beside the program and the count shown on the
// overall progress bar.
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

// The check of a file for the list (at drop and at load): the file is read as its
// importer reads it and must hold at least one line the importer would store. Empty
// when it passes, otherwise why not, in words for the user ("文件是空的", "内容格式不对", …).
QString CheckListFile(ListKind kind, const QString &path);

// A dropped file that was not added, and why.
struct RefusedFile {
    QString path;
    QString reason;
};

enum class DropResult { Added, Duplicate, Refused };

// Checks one dropped path and appends its entry unless it is refused or already listed;
// a refused file's reason goes to reason.
DropResult AddDroppedFile(ListKind kind, QStringList &entries, const QString &path, QString *reason = nullptr);

// The one message for the files a drop refused: each path with its reason, under a line
// that counts them when there are several; very many are cut after the first ones.
QString RefusedFilesMessage(const QList<RefusedFile> &refused);

// Removes entry row; false when there is no such row.
bool RemoveEntry(QStringList &entries, int row);

// The list file's text before the writer's final CR LF: every entry followed by CR LF.
QString ListFileText(const QStringList &entries);

// Rewrites the list file in the program directory.
Status SaveList(const QString &programDir, ListKind kind, const QStringList &entries);

// The entries of the list file whose file still passes CheckListFile, in order.
// dropped, when given, receives every entry left out that has no "|": the web tasks
// "【remark】address" that the rule wizard adds name no file, so loading drops them.
QStringList LoadList(const QString &programDir, ListKind kind,
                     const std::function<void(const QString &)> &dropped = {});

}  // namespace lumenra::app
