#include "cli/collect_import.h"

#include "base/atomicfile.h"
#include "base/codec.h"
#include "base/fspath.h"
#include "base/logtime.h"
#include "base/numtext.h"
#include "base/programfiles.h"
#include "base/textfile.h"
#include "base/textrules.h"
#include "cli/clihost.h"
#include "cli/console.h"
#include "cli/exitstatus.h"
#include "cli/undo.h"
#include "store/backup.h"
#include "store/importrun.h"
#include "store/roots.h"
#include "store/tdx_import.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace lumenra::cli {

namespace {

void Problem(const QString &text) { WriteLine(stderr, QStringLiteral("lumenra-cli collect: ") + text); }

// The store's market letters of a six-digit code: SH from 600000 on, else SZ.
QString StoreCode(const QString &digits)
{
    return (digits.toInt() >= 600000 ? QStringLiteral("SH") : QStringLiteral("SZ")) + digits;
}

// A compact date yyyymmdd as yyyy-mm-dd (the importers take no bare number as a date);
// any other time text as it is.
QString DateOf(const QString &time)
{
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const auto m = compact.match(time);
    return m.hasMatch() ? m.captured(1) + u'-' + m.captured(2) + u'-' + m.captured(3) : time;
}

}  // namespace

CollectedInput InputOfRecordLines(const QStringList &records, bool series)
{
    static const QRegularExpression seriesLine(QStringLiteral("^(\\d{6})\\|([^,|]+),([^|]+)\\|$"));
    static const QRegularExpression stringLine(QStringLiteral("^[01]\\|(\\d{6})\\|[^|]*\\|(.*)\\|[^|]*$"));
    CollectedInput in;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString &r = records[i];
        const auto m = (series ? seriesLine : stringLine).match(r);
        // A TAB or a line break would cut the field; such a line is named, not stored.
        if (!m.hasMatch() || r.contains(u'\t') || r.contains(u'\r') || r.contains(u'\n')) {
            in.skipped << QStringLiteral("%1: %2").arg(i + 1).arg(r);
            continue;
        }
        if (series)
            in.text += StoreCode(m.captured(1)) + u'\t' + DateOf(m.captured(2)) + u'\t' + m.captured(3) + QStringLiteral("\r\n");
        else
            in.text += StoreCode(m.captured(1)) + u'\t' + m.captured(2) + QStringLiteral("\r\n");
        ++in.lines;
    }
    return in;
}

int ImportRecordLines(const QStringList &records, bool series, const QString &name, const QString &dataNumber,
                      const CollectImport &target)
{
    const bool tdx = !target.tdxRoot.isEmpty();
    if (tdx && !series) {
        Problem(QStringLiteral("--import-tdx takes series lines only (the rule gives string lines)"));
        return kExitFailed;
    }
    // A root that is no DZH installation is refused before the rule's lines go anywhere.
    const store::RootCheck check = tdx ? store::CheckTdxRoot(target.tdxRoot) : store::CheckDzhRoot(target.dzhRoot);
    if (!check.ok()) {
        Problem(tdx ? store::TdxRootProblem(check) : store::DzhRootProblem(check));
        return kExitUsage;
    }
    const CollectedInput in = InputOfRecordLines(records, series);
    for (const QString &s : in.skipped)
        WriteDataLine(stderr, QStringLiteral("lumenra-cli collect: skipped record line ") + s);
    if (in.lines == 0) {
        Problem(QStringLiteral("no record line to import"));
        return kExitFailed;
    }
    // The importers read files: the lines go to one named after the data item, in a
    // folder of this run's own.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        Problem(QStringLiteral("no temporary folder: ") + scratch.errorString());
        return kExitFailed;
    }
    const QString file = scratch.path() + u'/' + name + QStringLiteral(".txt");
    if (const Status st = ReplaceFileAtomically(file, codec::Encode(in.text)); !st.ok()) {
        Problem(st.message());
        return kExitFailed;
    }

    const QString traceLog = QDir(QCoreApplication::applicationDirPath()).filePath(TraceLogFileName());
    int status = kExitOk;
    if (tdx) {
        const double number = LeadingNumber(QStringView(dataNumber));
        if (number < 1 || number > 65535) {
            Problem(QStringLiteral("no TDX data number (--data-number N): ") + dataNumber);
            return kExitFailed;
        }
        CliHost host(check.root, traceLog, {});
        store::BackupRun backup(check.root, BackupsKept(target.backups));
        const store::ImportOutcome outcome =
            store::tdx::ImportSignalSeries(check.root, int(BankersRound(number)), name, file, host);
        backup.finish(!outcome.failed());
        host.log(LogLine(QStringLiteral(" 通达信需重新启动才能读取新数据，请重新登录通达信。")));
        status = outcome.failed() || outcome.kind == store::ImportOutcome::Kind::NothingToImport ? kExitFailed : kExitOk;
    } else {
        store::RunLists lists;
        store::ListEntry entry{name, file};
        (series ? lists.series : lists.strings) << entry;
        CliHost host(check.root, traceLog, {});
        host.setBackupRunsKept(BackupsKept(target.backups));
        store::RunState state;
        const store::RunResult result = store::RunImport(lists, host, state);
        status = result != store::RunResult::Finished || state.failed > 0 || state.empty > 0 ? kExitFailed : kExitOk;
    }
    return in.skipped.isEmpty() ? status : kExitFailed;
}

}  // namespace lumenra::cli
