#pragma once
// "撤销上次导入" of the operation log's menu and of 菜单.
#include "app/widgets/dialogs.h"

#include <QString>

namespace lumenra::app {

// Undoes the newest import under the DZH root (rootText as the box holds it) that is
// not undone, after a question that names its time and data names; a file changed after
// that run is named and undone only when the user says so again. keep: the run backups
// to keep ([备份] 保留次数). Every outcome is shown in a message box.
void UndoLastImport(const QString &rootText, int keep, Dialogs &dialogs);

}  // namespace lumenra::app
