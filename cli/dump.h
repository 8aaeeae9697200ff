#pragma once
// lumenra-cli dump: printing a store file record by record.
#include "base/result.h"
#include "cli/exitstatus.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumenra::cli {

// The dump text of a store file in console encoding, one line per record:
//   .Dat, .oth  seconds TAB yyyy-mm-dd hh:mm:ss TAB value (shortest float form)
//   .str        code TAB text
// The extension is matched without regard to case. Fails with BadFormat for another
// extension or a size that is not a whole number of records, NotFound when missing.
Result<QByteArray> DumpStoreFile(const QString &path);

// The arguments after "dump".
ExitStatus RunDump(const QStringList &args);

QString DumpUsageText();

}  // namespace lumenra::cli
