// "撤销上次导入": the last import run taken back from its backup, after the user confirms.
#include "app/undocommand.h"

#include "base/fspath.h"
#include "store/backup.h"
#include "store/roots.h"

namespace lumenra::app {

namespace {


QString Names(const QStringList &names)
{
    return names.isEmpty() ? QStringLiteral("-") : names.join(QStringLiteral("、"));
}

// At most ten files, then how many more.
QString FileList(const QStringList &files)
{
    QStringList shown;
    for (qsizetype i = 0; i < files.size() && i < 10; ++i)
        shown << DisplayPath(files[i]);
    if (files.size() > 10)
        shown << QStringLiteral("……（共 %1 个文件）").arg(files.size());
    return shown.join(QStringLiteral("\r\n"));
}

}  // namespace

void UndoLastImport(const QString &rootText, int keep, Dialogs &dialogs)
{
    const QString root = store::CleanRootText(rootText);
    const store::BackupRunInfo *run = nullptr;
    const QList<store::BackupRunInfo> runs =
        root.isEmpty() ? QList<store::BackupRunInfo>() : store::ListBackupRuns(root);
    for (const store::BackupRunInfo &r : runs) {
        if (r.kind == u"import" && !r.undone) {
            run = &r;
            break;
        }
    }
    if (!run) {
        dialogs.show(MessageIcon::None, kNoticeTitle, QStringLiteral("没有可以撤销的导入。"));
        return;
    }
    const QString what =
        QStringLiteral("%1 的导入（数据名：%2，%3 个文件）").arg(run->time, Names(run->names)).arg(run->files.size());
    if (!dialogs.askYesNo(kNoticeTitle,
                          QStringLiteral("撤销 ") + what + QStringLiteral("吗？\r\n这些文件将恢复成导入前的样子。"),
                          DefaultAnswer::No))
        return;
    store::UndoOutcome out = store::UndoBackupRun(root, run->id, false, keep);
    if (!out.status.ok() && !out.changedFiles.isEmpty()) {
        if (!dialogs.askYesNo(kNoticeTitle,
                              QStringLiteral("以下文件在这次导入之后又被改过：\r\n") + FileList(out.changedFiles) +
                                  QStringLiteral("\r\n仍要撤销吗？这些改动将会丢失。"),
                              DefaultAnswer::No))
            return;
        out = store::UndoBackupRun(root, run->id, true, keep);
    }
    if (!out.status.ok()) {
        dialogs.show(MessageIcon::Warning, kNoticeTitle, QStringLiteral("撤销失败：") + out.status.message());
        return;
    }
    dialogs.show(MessageIcon::None, kNoticeTitle,
                 QStringLiteral("已撤销 ") + what +
                     QStringLiteral("：恢复 %1 个文件，删除 %2 个文件。").arg(out.restored).arg(out.removed));
}

}  // namespace lumenra::app
