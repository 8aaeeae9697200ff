#pragma once
// lumenra-cli undo: lists the run backups of a root and undoes a run.
#include "cli/exitstatus.h"

#include <QStringList>

namespace lumenra::cli {

// The number of run backups to keep: option when it is 0 or above, else the settings
// file beside the program ([备份] 保留次数), else 10.
int BackupsKept(int option);

// The arguments after "undo"; returns the exit status.
ExitStatus RunUndo(const QStringList &args);

QString UndoUsageText();

}  // namespace lumenra::cli
