#include "cli/dump.h"

#include "base/codec.h"
#include "base/fspath.h"
#include "base/textfile.h"
#include "cli/console.h"
#include "store/dzhstore.h"
#include "store/records.h"

#include <QFileInfo>

#include <charconv>
#include <cstdio>

namespace lumenra::cli {

namespace {

enum class Kind { Series, Strings, Other };

Kind KindOf(const QString &path)
{
    const QString name = FileNamePart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (ext == u"dat" || ext == u"oth")
        return Kind::Series;
    if (ext == u"str")
        return Kind::Strings;
    return Kind::Other;
}

void AppendSeriesLine(QByteArray &out, const store::SeriesRecord &r)
{
    const store::CivilTime t = store::SecondsToCivil(r.time);
    char buf[96];
    int n = std::snprintf(buf, sizeof buf, "%d\t%04d-%02d-%02d %02d:%02d:%02d\t", int(r.time), t.year, t.month, t.day,
                          t.hour, t.minute, t.second);
    out.append(buf, n);
    const auto res = std::to_chars(buf, buf + sizeof buf, r.value);
    out.append(buf, res.ptr - buf);
    out.append('\n');
}

}  // namespace

Result<QByteArray> DumpStoreFile(const QString &path)
{
    const Kind kind = KindOf(path);
    if (kind == Kind::Other)
        return Status::Error(ErrorCode::BadFormat, path,
                             QStringLiteral("not a store file (expected a .Dat, .oth or .str file)"));
    const QFileInfo info(ToFsPath(path));
    if (!info.exists())
        return Status::Error(ErrorCode::NotFound, path, QStringLiteral("no such file"));
    if (!info.isFile())
        return Status::Error(ErrorCode::BadFormat, path, QStringLiteral("not a file"));

    Result<QByteArray> read = ReadFileBytes(path, true);
    if (!read.ok())
        return read.status;
    const QByteArray &bytes = read.value;

    const int recordSize = kind == Kind::Series ? store::kSeriesRecordSize : store::kStringRecordSize;
    if (bytes.size() % recordSize != 0)
        return Status::Error(ErrorCode::BadFormat, path,
                             QStringLiteral("size %1 bytes is not a whole number of %2-byte records")
                                 .arg(bytes.size())
                                 .arg(recordSize));

    QByteArray out;
    const qsizetype count = bytes.size() / recordSize;
    if (kind == Kind::Series) {
        out.reserve(count * 40);
        for (qsizetype k = 0; k < count; ++k)
            AppendSeriesLine(out, store::DecodeSeries(bytes.constData() + k * recordSize));
    } else {
        for (qsizetype k = 0; k < count; ++k) {
            const store::StringRecord r = store::DecodeString(bytes.constData() + k * recordSize);
            out.append(ConsoleBytes(codec::Decode(r.code) + u'\t' + codec::Decode(r.text)));
            out.append('\n');
        }
    }
    return out;
}

}  // namespace lumenra::cli
