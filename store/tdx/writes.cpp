#include "store/tdx/writes.h"

#include "store/backup.h"
#include "store/tdx/signals.h"

namespace lumenra::store::tdx {

CreateOutcome CreateDataNumberInRun(const CreateRequest &request, const std::vector<DataItem> &known, int keep,
                                    QString *backupId)
{
    BackupRun backup(request.root, keep);
    CreateOutcome outcome = CreateDataNumber(request, known);
    if (backupId)
        *backupId = backup.id();
    backup.finish(outcome.result > 0);
    return outcome;
}

Status WriteSignalFileInRun(const QString &root, const QString &path, QByteArrayView bytes, int keep, QString *backupId)
{
    BackupRun backup(root, keep);
    Status st = WriteSignalBytes(path, bytes);
    if (backupId)
        *backupId = backup.id();
    backup.finish(st.ok());
    return st;
}

}  // namespace lumenra::store::tdx
