#pragma once
// The TDX tools' changes of TDX's files (datacfg.dat, signal files), each made as a run
// of its own with a backup under {root}\T0002\LumenraBackup\ (store/backup.h), so that
// it can be undone like an import.
#include "base/result.h"
#include "store/tdx/datacfg.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace lumenra::store::tdx {

// CreateDataNumber inside a backup run of request.root that keeps the newest keep runs
// (0: no backup). The run counts as successful when the number was created. backupId,
// when given, receives the run's id ("" when nothing was changed or backups are off).
[[nodiscard]] CreateOutcome CreateDataNumberInRun(const CreateRequest &request, const std::vector<DataItem> &known,
                                                  int keep, QString *backupId = nullptr);

// WriteSignalBytes of the signal file at path (under root's T0002\signals) inside a
// backup run of root, as above.
[[nodiscard]] Status WriteSignalFileInRun(const QString &root, const QString &path, QByteArrayView bytes, int keep,
                                          QString *backupId = nullptr);

}  // namespace lumenra::store::tdx
