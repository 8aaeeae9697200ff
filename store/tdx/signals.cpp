
#include "store/tdx/signals.h"

#include "base/atomicfile.h"
#include "base/calendar.h"
#include "base/textfile.h"
#include "base/textrules.h"
#include "store/tdx/text.h"
#include "store/recordcoding.h"

#include <QHash>

#include <algorithm>
#include <deque>
#include <cfloat>
#include <cmath>

namespace lumenra::store::tdx {

QByteArray EncodeSignalFile(const std::vector<SignalRecord> &records)
{
    return EncodeRecordArray<kSignalRecordSize>(records, EncodeSignal);
}

std::vector<SignalRecord> DecodeSignalFile(QByteArrayView bytes, qsizetype *tailBytes)
{
    return DecodeRecordArray<kSignalRecordSize>(bytes, DecodeSignal, tailBytes);
}

bool IsValidYmd(int64_t date)
{
    if (date < 10000101 || date > 99991231)
        return false;
    const int year = int(date / 10000), month = int(date / 100 % 100), day = int(date % 100);
    if (month < 1 || month > 12 || day < 1)
        return false;
    return day <= DaysInMonth(year, month);
}

QString EntryText(double date, float value)
{
    const QString v = std::isfinite(value) ? QString::number(double(value), 'f', 3) : kNotANumberText;
    return QString::number(date, 'f', 0) + QLatin1Char(',') + v;
}

ListForm ListFromHex(QStringView hex, bool keepFinalBar)
{
    ListForm form;
    const qsizetype groups = hex.size() / kSignalHexDigits;
    form.tailDigits = hex.size() - groups * kSignalHexDigits;
    QString list;
    list.reserve(groups * 20);
    for (qsizetype g = 0; g < groups; ++g) {
        const QStringView group = hex.sliced(g * kSignalHexDigits, kSignalHexDigits);
        // The bytes of each half in reverse order: high byte first.
        QString date, value;
        for (int b = 3; b >= 0; --b) {
            date += group.sliced(2 * b, 2);
            value += group.sliced(8 + 2 * b, 2);
        }
        auto d = Hex2Dec(date);
        if (!d) {
            ++form.badHalves;
            d = 0;
        }
        // The value half is read through the same conversion, so a bad digit in it is
        // reported too rather than showing as 0.000 without a word.
        if (!Hex2Dec(value))
            ++form.badHalves;
        list += EntryText(*d, HexToSingle(value));
        list += QLatin1Char('|');
    }
    if (!keepFinalBar && list.endsWith(QLatin1Char('|')))
        list.chop(1);
    form.list = list;
    return form;
}

QString AddEntry(const QString &list, const QString &entry)
{
    QStringList entries = list.split(QLatin1Char('|'));
    const double date = LeadingNumber(entry);
    if (entries.size() <= 1) {
        if (!list.isEmpty() && LeadingNumber(list) != date)
            return LeadingNumber(list) < date ? list + QLatin1Char('|') + entry : entry + QLatin1Char('|') + list;
        return entry;
    }
    bool replaced = false;
    for (QString &e : entries) {
        if (LeadingNumber(e) == date) {
            e = entry;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        entries.append(entry);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString &a, const QString &b) { return LeadingNumber(a) < LeadingNumber(b); });
    return entries.join(QLatin1Char('|'));
}

namespace {

Status BadEntry(qsizetype index, const QString &entry, const QString &why)
{
    return Status::BadFormat(QStringLiteral("第%1条").arg(index + 1), entry + QStringLiteral("：") + why);
}

}  // namespace

Result<QString> HexFromList(const QString &list, QStringView fileHex)
{
    // The records of the file by the entry text they read as, in file order: two records
    // that read alike are handed out in turn.
    QHash<QString, std::deque<QStringView>> stored;
    for (qsizetype at = 0; at + kSignalHexDigits <= fileHex.size(); at += kSignalHexDigits) {
        const QStringView group = fileHex.sliced(at, kSignalHexDigits);
        stored[ListFromHex(group, false).list].push_back(group);
    }
    const QStringList entries = list.split(QLatin1Char('|'));
    QString hex;
    hex.reserve(entries.size() * kSignalHexDigits);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &e = entries[i];
        if (const auto it = stored.find(e); it != stored.end() && !it->empty()) {
            hex += it->front().toString().toUpper();
            it->pop_front();
            continue;
        }
        if (e.isEmpty()) {
            hex += QStringLiteral("0000000000000000");
            continue;
        }
        const qsizetype comma = e.indexOf(QLatin1Char(','));
        const QString date = (comma < 0 ? e : e.left(comma)).trimmed();
        bool dateOk = date.size() == 8;
        for (const QChar c : date)
            dateOk = dateOk && c.unicode() >= u'0' && c.unicode() <= u'9';
        if (!dateOk || !IsValidYmd(date.toLongLong()))
            return BadEntry(i, e, QStringLiteral("日期不是八位的有效日期（yyyymmdd）"));
        const QString valueText = comma < 0 ? QString() : e.mid(comma + 1).trimmed();
        bool numberOk = false;
        const double value = valueText.toDouble(&numberOk);
        if (!numberOk || !std::isfinite(value) || std::fabs(value) > double(FLT_MAX))
            return BadEntry(i, e, QStringLiteral("数值不是单精度范围内的有效数字"));
        hex += IntToHexLE(date) + SingleToHexLE(valueText);
    }
    return hex;
}

Result<QByteArray> SignalBytesFromHex(QStringView hex)
{
    const QString context = QStringLiteral("写入16");
    if (hex.isEmpty())
        return Status::BadFormat(context, QStringLiteral("没有要写入的数据"));
    auto bytes = HexToBytes(hex);
    if (!bytes.ok())
        return Status::BadFormat(context, QStringLiteral("十六进制文本的长度须为偶数且只含0-9、A-F"));
    if (bytes.value.size() % kSignalRecordSize != 0)
        return Status::BadFormat(context, QStringLiteral("十六进制文本须由完整的8字节记录组成（每条16位）"));
    const std::vector<SignalRecord> records = DecodeSignalFile(bytes.value);
    for (size_t i = 0; i < records.size(); ++i)
        if (!IsValidYmd(records[i].date))
            return Status::BadFormat(context,
                                     QStringLiteral("第%1条记录的日期%2不是有效日期").arg(i + 1).arg(records[i].date));
    return bytes;
}

Result<QByteArray> ReadSignalBytes(const QString &path) { return ReadFileBytes(path, true); }

Status WriteSignalBytes(const QString &path, QByteArrayView bytes) { return ReplaceFileAtomically(path, bytes); }

}  // namespace lumenra::store::tdx
