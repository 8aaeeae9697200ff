#include "store/recordlines.h"

#include "base/atomicfile.h"
#include "base/codec.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace lumenra::store {

namespace {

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
            in.text += StoreCode(m.captured(1)) + u'\t' + DateOf(m.captured(2)) + u'\t' + m.captured(3) +
                       QStringLiteral("\r\n");
        else
            in.text += StoreCode(m.captured(1)) + u'\t' + m.captured(2) + QStringLiteral("\r\n");
        ++in.lines;
    }
    return in;
}

Status ImportCollectedInput(const CollectedInput &input, bool series, const QString &name, RunHost &host,
                            RunState &state, RunResult &result)
{
    result = RunResult::NothingToDo;
    // The importers read files: the lines go to one named after the data item, in a
    // folder of this run's own.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return Status::IoError(QStringLiteral("no temporary folder"), scratch.errorString());
    const QString file = scratch.path() + u'/' + name + QStringLiteral(".txt");
    if (const Status st = ReplaceFileAtomically(file, codec::Encode(input.text)); !st.ok())
        return st;
    RunLists lists;
    const ListEntry entry{name, file};
    (series ? lists.series : lists.strings) << entry;
    result = RunImport(lists, host, state);
    return Status::Ok();
}

}  // namespace lumenra::store
