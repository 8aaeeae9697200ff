#pragma once
// The rule files the rule wizard offers: the .qov files below the program's plug folder.
#include <QString>
#include <QStringList>

namespace lumenra::app {

// The rule files below folder, up to depth levels of subfolders deep: their paths
// relative to folder with "/" between folders and without ".qov" (matched in any letter
// case). Links, shortcuts and junctions are not followed; folders whose names begin with
// "." are skipped.
QStringList ListRuleFiles(const QString &folder, int depth);

}  // namespace lumenra::app
