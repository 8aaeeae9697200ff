// The run backups of a root as --list and undo see them, and the keep count.
#include "store/backup.h"

#include "base/ini.h"
#include "store/backupmanifest.h"

#include <algorithm>

namespace lumenra::store {

using namespace backup;

int BackupRunsFromSettings(const QString &settingsFile)
{
    bool ok = false;
    const int n = IniRead(settingsFile, QStringLiteral("备份"), QStringLiteral("保留次数")).trimmed().toInt(&ok);
    return ok && n >= 0 ? n : kDefaultBackupRuns;
}

QList<BackupRunInfo> ListBackupRuns(const QString &rootText)
{
    const QString root = CleanAbsolute(rootText);
    QList<BackupRunInfo> runs;
    for (const QString &b : {kDzhBackup, kTdxBackup}) {
        const QString base = Join(root, b);
        for (const QString &id : RunIdsIn(base)) {
            BackupRunInfo info = ReadManifest(Join(base, id), id).info;
            // A run killed before it noted a file (or one under way that has noted none
            // yet) holds nothing to undo: it is neither listed nor undone.
            if (!info.files.isEmpty())
                runs << std::move(info);
        }
    }
    std::sort(runs.begin(), runs.end(),
              [](const BackupRunInfo &a, const BackupRunInfo &b) { return EarlierId(b.id, a.id); });
    return runs;
}

}  // namespace lumenra::store
