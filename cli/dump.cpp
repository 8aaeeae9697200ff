// lumenra-cli dump: a store file printed record by record.
#include "cli/dump.h"

#include "base/codec.h"
#include "base/fspath.h"
#include "base/textfile.h"
#include "cli/clitext.h"
#include "cli/console.h"
#include "cli/options.h"
#include "base/calendar.h"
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
    const CivilTime t = SecondsToCivil(r.time);
    char buf[96];
    int n = std::snprintf(buf, sizeof buf, "%d\t%04d-%02d-%02d %02d:%02d:%02d\t", int(r.time), t.year, t.month, t.day,
                          t.hour, t.minute, t.second);
    out.append(buf, n);
    const auto res = std::to_chars(buf, buf + sizeof buf, r.value);
    out.append(buf, res.ptr - buf);
    out.append(kLineEnd);
}

}  // namespace

Result<QByteArray> DumpStoreFile(const QString &path)
{
    // No context: the problem line names the command ("lumenra-cli dump: <path>: <reason>").
    const QString context;
    const Kind kind = KindOf(path);
    if (kind == Kind::Other)
        return Status::BadFormat(context,
                                 CliText::tr("%1: not a store file (expected a .Dat, .oth or .str file)").arg(path));
    const QFileInfo info(ToFsPath(path));
    if (!info.exists())
        return Status::NotFound(context, CliText::tr("%1: no such file").arg(path));
    if (!info.isFile())
        return Status::BadFormat(context, CliText::tr("%1: not a file").arg(path));

    Result<QByteArray> read = ReadFileBytes(path, true);
    if (!read.ok())
        return Status::Error(read.status.code(), context, read.status.message());
    QByteArrayView bytes(read.value);

    const int recordSize = kind == Kind::Series ? store::kSeriesRecordSize : store::kStringRecordSize;
    if (bytes.size() % recordSize != 0)
        return Status::BadFormat(context, CliText::tr("%1: size %2 bytes is not a whole number of %3-byte records")
                                              .arg(path)
                                              .arg(bytes.size())
                                              .arg(recordSize));

    QByteArray out;
    if (kind == Kind::Series) {
        out.reserve(bytes.size() / recordSize * 40);
        for (store::SeriesRecord r; store::DecodeSeriesFrom(bytes, r);)
            AppendSeriesLine(out, r);
    } else {
        for (store::StringRecord r; store::DecodeStringFrom(bytes, r);) {
            // The text's own bytes (a stored LF stays a lone LF), then the line end.
            out.append(ConsoleBytes(codec::Decode(r.code) + u'\t' + codec::Decode(r.text)));
            out.append(kLineEnd);
        }
    }
    return out;
}

ExitStatus RunDump(const QStringList &args)
{
    QStringList files;
    const ParsedOptions parsed = ParseOptions(args, {},
                                              {[&files](const QString &file) {
                                                   files.append(file);
                                                   return QString();
                                               },
                                               {}});
    if (parsed.help)
        return PrintUsage(DumpUsageText());
    if (!parsed.error.isEmpty())
        return UsageError({}, parsed.error, DumpUsageText());
    if (files.size() != 1)
        return UsageError({},
                          files.isEmpty() ? CliText::tr("missing FILE") : CliText::tr("dump takes exactly one FILE"),
                          DumpUsageText());
    const Result<QByteArray> dump = DumpStoreFile(files.first());
    if (!dump.ok()) {
        WriteProblem(u"dump", dump.status);
        // A file that is not there is a failure of the call; anything else is no store file.
        return dump.status.IsNotFound() ? ExitStatus::Failed : ExitStatus::Usage;
    }
    WriteRaw(stdout, dump.value);
    std::fflush(stdout);
    return ExitStatus::Ok;
}

QString DumpUsageText()
{
    return CliText::tr("usage: lumenra-cli dump FILE\n"
                       "\n"
                       "Prints a store file: for .Dat and .oth one line per record (seconds TAB yyyy-mm-dd hh:mm:ss "
                       "TAB value),\n"
                       "for .str one line per record (code TAB text).\n"
                       "Exit status: 0 printed, 2 not a readable store file or usage error.\n") +
           CliText::tr("A FILE that does not exist: exit status 1.\n");
}

}  // namespace lumenra::cli
