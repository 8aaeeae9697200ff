#include "store/export.h"

#include "base/calendar.h"
#include "base/codec.h"
#include "base/fspath.h"
#include "base/textfile.h"
#include "base/textrules.h"
#include "store/inputtext.h"
#include "store/records.h"
#include "store/seriescommon.h"
#include "store/seriesfile.h"
#include "store/storepaths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <vector>

namespace lumenra::store {

namespace {

const QString kContext = QStringLiteral("export");

bool IsFolder(const QString &path)
{
    const QFileInfo info(ToFsPath(path));
    return info.exists() && info.isDir();
}

bool IsFile(const QString &path)
{
    const QFileInfo info(ToFsPath(path));
    return info.exists() && info.isFile();
}

QByteArray DateText(int32_t time)
{
    const CivilTime c = SecondsToCivil(time);
    char buf[40];
    const int n = c.hour == 0 && c.minute == 0 && c.second == 0
                      ? std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day)
                      : std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                                      c.minute, c.second);
    return QByteArray(buf, n);
}

// One line's fields in the chosen form: TAB-separated code page 936, or a CSV row in
// UTF-8 (fields holding a comma, a quote or a line break are quoted).
class Writer {
public:
    explicit Writer(bool csv) : csv_(csv)
    {
        if (csv_)
            out_ = QByteArray("\xEF\xBB\xBF");
    }
    // fields are code-page-936 bytes.
    void line(std::initializer_list<QByteArrayView> fields)
    {
        bool first = true;
        for (QByteArrayView f : fields) {
            if (!first)
                out_ += csv_ ? ',' : '\t';
            first = false;
            if (!csv_) {
                out_ += f;
                continue;
            }
            const QByteArray utf8 = codec::IsAscii(f) ? f.toByteArray() : codec::Decode(f).toUtf8();
            if (utf8.contains(',') || utf8.contains('"') || utf8.contains('\n') || utf8.contains('\r')) {
                QByteArray q = utf8;
                q.replace("\"", "\"\"");
                out_ += '"' + q + '"';
            } else {
                out_ += utf8;
            }
        }
        out_ += "\r\n";
    }
    // A header line without TAB: the importers skip it (and with it their rules for a
    // header-like first data line, which a stored first code without digits would meet).
    void header(std::initializer_list<QString> words)
    {
        const QString text = QStringList(words).join(csv_ ? QStringLiteral(",") : QStringLiteral(" "));
        out_ += csv_ ? text.toUtf8() : codec::Encode(text);
        out_ += "\r\n";
    }
    QByteArray take() { return std::move(out_); }

private:
    bool csv_;
    QByteArray out_;
};

QString RecordName(const QString &file, int32_t time)
{
    return file + QLatin1Char(' ') + QString::fromLatin1(DateText(time));
}

const QRegularExpression &SeriesFilePattern()
{
    static const QRegularExpression re(QStringLiteral("^(S[HZ]\\d{6})\\.Dat$"));
    return re;
}

}  // namespace

std::optional<QByteArray> ExactValueText(float value, int32_t time)
{
    if (!std::isfinite(value) || (value == 0 && std::signbit(value)))
        return std::nullopt;
    auto readsBack = [value](QByteArrayView text) {
        return std::bit_cast<uint32_t>(ToSingle(LeadingNumber(text))) == std::bit_cast<uint32_t>(value);
    };
    char buf[64];
    // The shortest text of the single-precision number; read as a double and then
    // rounded to single precision it may, in rare cases, land on the neighbour: then the
    // double's own shortest text, which is exact.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    QByteArray text(buf, r.ptr - buf);
    if (!readsBack(text)) {
        r = std::to_chars(buf, buf + sizeof buf, double(value));
        text = QByteArray(buf, r.ptr - buf);
        if (!readsBack(text))
            return std::nullopt;
    }
    // A short entry (time, ",", value of ten characters or fewer) is not written by the
    // importers: trailing zeros lengthen the text without changing the number.
    if (time < 1000000000 && !detail::PassesLengthRule(time, text.size())) {
        if (text.contains('e'))
            return std::nullopt;  // never with so few characters; kept for safety
        if (!text.contains('.'))
            text += ".0";
        while (!detail::PassesLengthRule(time, text.size()))
            text += '0';
    }
    return text;
}

QList<DataKind> KindsInStore(const QString &root, const QString &name)
{
    QList<DataKind> kinds;
    if (IsFolder(SeriesFolder(root, name)))
        kinds << DataKind::Series;
    if (IsFile(StringFilePath(root, name)))
        kinds << DataKind::String;
    if (IsFile(UnrelatedFilePath(root, name)))
        kinds << DataKind::Unrelated;
    return kinds;
}

namespace {

// One line per record that an input line gives back, the code first when there is one;
// the others named by fileName and their date in result.skipped.
void WriteValueLines(Writer &w, ExportResult &result, const std::vector<SeriesRecord> &records,
                     const QString &fileName, QByteArrayView code)
{
    for (const SeriesRecord &r : records) {
        const auto value = ExactValueText(r.value, r.time);
        if (!value) {
            result.skipped << RecordName(fileName, r.time);
            continue;
        }
        if (code.isEmpty())
            w.line({DateText(r.time), *value});
        else
            w.line({code, DateText(r.time), *value});
        ++result.lines;
    }
}

Status ExportSeries(Writer &w, ExportResult &result, const QString &root, const QString &name)
{
    const QString folder = SeriesFolder(root, name);
    if (!IsFolder(folder))
        return Status::NotFound(kContext, DisplayPath(folder));
    QStringList files = QDir(ToFsPath(folder)).entryList(QDir::Files);
    // By code number, as the importer writes them; the market letters follow from it.
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) { return a.mid(2) < b.mid(2); });
    w.header({QStringLiteral("股票代码"), QStringLiteral("日期"), name});
    for (const QString &file : files) {
        const auto m = SeriesFilePattern().match(file);
        if (!m.hasMatch())
            continue;  // not a stock's file (a leftover temporary one, say)
        const auto records = ReadSeriesFile(folder + file);
        if (!records.ok())
            return records.status;
        WriteValueLines(w, result, records.value, file, m.captured(1).toLatin1());
    }
    return {};
}

Status ExportUnrelated(Writer &w, ExportResult &result, const QString &root, const QString &name)
{
    const QString path = UnrelatedFilePath(root, name);
    if (!IsFile(path))
        return Status::NotFound(kContext, DisplayPath(path));
    const auto records = ReadSeriesFile(path);
    if (!records.ok())
        return records.status;
    w.header({QStringLiteral("日期"), name});
    // The importer collects the lines from the last: the last record first.
    const std::vector<SeriesRecord> lastFirst(records.value.rbegin(), records.value.rend());
    WriteValueLines(w, result, lastFirst, FileNamePart(path), {});
    return {};
}

// Whether a string record can be given back by an input line: a TAB or a line break
// cannot stand in a field, nor can a code that the importer does not read as a stock's
// code, or stores in another form (600000.SH becomes SH600000).
bool HasInputLine(const StringRecord &r)
{
    const auto breaks = [](const QByteArray &b) { return b.contains('\t') || b.contains("\r\n"); };
    const bool codeReadBack = detail::ReadCode(r.code, false).ok() && detail::PrefixedCode(r.code).isEmpty();
    return !r.code.isEmpty() && !breaks(r.code) && !breaks(r.text) && codeReadBack;
}

Status ExportStrings(Writer &w, ExportResult &result, const QString &root, const QString &name)
{
    const QString path = StringFilePath(root, name);
    if (!IsFile(path))
        return Status::NotFound(kContext, DisplayPath(path));
    const Result<QByteArray> bytes = ReadFileBytes(path, true);
    if (!bytes.ok())
        return bytes.status;
    w.header({QStringLiteral("股票代码"), name});
    QByteArrayView in(bytes.value);
    for (StringRecord r; DecodeStringFrom(in, r);) {
        if (!HasInputLine(r)) {
            result.skipped << codec::Decode(r.code);
            continue;
        }
        w.line({r.code, r.text});
        ++result.lines;
    }
    return {};
}

}  // namespace

Result<ExportResult> ExportDataItem(const QString &root, const QString &name, DataKind kind, bool csv)
{
    ExportResult result;
    Writer w(csv);
    Status st;
    switch (kind) {
    case DataKind::Series:
        st = ExportSeries(w, result, root, name);
        break;
    case DataKind::Unrelated:
        st = ExportUnrelated(w, result, root, name);
        break;
    case DataKind::String:
        st = ExportStrings(w, result, root, name);
        break;
    }
    if (!st.ok())
        return st;
    result.bytes = w.take();
    return result;
}

}  // namespace lumenra::store
