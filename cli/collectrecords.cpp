// The record lines of lumenra-cli collect: the test import over the collected source,
// its options, and the lines printed or written to --out.
#include "cli/collectrecords.h"

#include "base/atomicfile.h"
#include "base/codec.h"
#include "base/cutbetween.h"
#include "base/ini.h"
#include "base/numtext.h"
#include "base/textfile.h"
#include "cli/clitext.h"
#include "cli/console.h"
#include "collect/rule.h"
#include "collect/run.h"
#include "extract/extraction.h"
#include "base/textrules.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace lumenra::cli {

namespace {

const QString kSeries = QString::fromUtf16(collect::kDataKindSeries);
const QString kString = QString::fromUtf16(collect::kDataKindString);

class CliTestImportHost : public extract::TestImportHost {
public:
    void showMessage(const QString &text) override { WriteLine(stderr, text); }
    void logFailureLine(const QString &line) override { WriteLine(stderr, line); }
};

// The data number the window's data-number box would hold for this rule: the number
// in the data source's "【N】" when it has one, else [设置] 数据号 of the settings, else 99.
QString DefaultDataNumber(collect::CollectEngine &engine)
{
    const QString &source = engine.state().dataSource;
    const double fromTask =
        LeadingNumber(QStringView(CutBetween(source, QStringLiteral("【"), QStringLiteral("】"), false, false)));
    if (fromTask > 0)
        return ShortestNumberText(fromTask);
    const double fromSettings = LeadingNumber(
        QStringView(IniRead(engine.environment().settingsFile, QStringLiteral("设置"), QStringLiteral("数据号"))));
    return fromSettings > 0 ? ShortestNumberText(fromSettings) : QStringLiteral("99");
}

// The data name and number of the string lines: the options, else the data item the
// settings file's section of this data source names (keys 数据号 and 数据id), which
// "保存设置" writes.
void ChooseDataItem(collect::CollectEngine &engine, const RecordOptions &options)
{
    store::DataItemList &items = engine.dataItems();
    const bool stringData = !engine.state().isSeries();
    const QString flag = stringData ? QStringLiteral("0") : QStringLiteral("1");
    const collect::CollectEnvironment &env = engine.environment();
    const QString section = collect::EscapeSectionName(engine.state().dataSource);
    const QString storedName = IniRead(env.settingsFile, section, QStringLiteral("数据号"));
    const QString storedId = IniRead(env.settingsFile, section, QStringLiteral("数据id"));

    items.dataNumber = options.dataNumber    ? *options.dataNumber
                       : !storedId.isEmpty() ? storedId
                                             : DefaultDataNumber(engine);
    const int number = static_cast<int>(BankersRound(LeadingNumber(QStringView(items.dataNumber))));
    const QString name = options.dataName ? *options.dataName : storedName;
    // Only a data name makes an entry of the data-name list; a number alone does not, so
    // string data without a name gives no lines, as in the window.
    if (options.dataName || !storedName.isEmpty()) {
        items.items = {{name, number, flag}};
        items.selected = 0;
    }
}

// The record lines into --out: a regular file (or a new one) is replaced atomically; an
// existing device or pipe is written into as it is, never replaced by a file.
Status WriteOutFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const bool device = IsDevicePath(path) || (info.exists() && !info.isFile() && !info.isDir());
    if (info.isDir())
        return Status::BadFormat(opt::kOut.toString(), path + QStringLiteral(": a folder, not a file"));
    if (!device)
        return ReplaceFileAtomically(path, bytes);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Status::IoError(opt::kOut.toString(), path + QStringLiteral(": ") + out.errorString());
    if (out.write(bytes) != bytes.size())
        return Status::IoError(opt::kOut.toString(), path + QStringLiteral(": ") + out.errorString());
    return Status::Ok();
}

}  // namespace

std::vector<Option> RecordOptionList(RecordOptions &options)
{
    return {
        ValueOption(opt::kOut, options.outFile),
        CheckedOption(opt::kPages,
                      [&options](const QString &value) {
                          static const QRegularExpression range(QStringLiteral("^(\\d{1,9})-(\\d{1,9})$"));
                          const QRegularExpressionMatch m = range.match(value);
                          if (!m.hasMatch() || m.captured(1).toInt() > m.captured(2).toInt())
                              return CliText::tr(
                                         "--pages takes FROM-TO, two page numbers with FROM not above TO, not %1")
                                  .arg(value);
                          options.pages = std::pair<qint32, qint32>{m.captured(1).toInt(), m.captured(2).toInt()};
                          return QString();
                      }),
        CheckedOption(opt::kKind,
                      [&options](const QString &value) {
                          if (value != kSeries && value != kString)
                              return CliText::tr("--kind is 序列 or 字符串, not %1").arg(value);
                          options.kind = value;
                          return QString();
                      }),
        CheckedOption(opt::kDataNumber,
                      [&options](const QString &value) {
                          if (!IsNumeric(value))
                              return CliText::tr("--data-number needs a number, not %1").arg(value);
                          options.dataNumber = value;
                          return QString();
                      }),
        CheckedOption(opt::kDataName,
                      [&options](const QString &value) {
                          options.dataName = value;
                          return QString();
                      }),
    };
}

QString RecordOptionsUsage()
{
    return CliText::tr(
        "  --kind KIND        序列 (series lines, the default) or 字符串 (string lines)\n"
        "  --data-number N    data number of string lines (default: the settings' 数据id of the data\n"
        "                     source, else the N of \"【N】\" in the data source, else [设置] 数据号, else 99)\n"
        "  --data-name NAME   data name of string lines (default: the settings' 数据号 of the data\n"
        "                     source; string lines need one)\n"
        "  --out FILE         write the record lines to FILE (code page 936, CR LF) instead\n"
        "  --pages FROM-TO    collect pages FROM to TO (in steps of the rule's 间隔页码) instead of\n"
        "                     the rule's 起点页码 to 终点页码; at most 1000 pages a run");
}

// Why a test import gave no record lines, for the problem line: a refusal says what it
// asked for; an import that walked the source names what the source or rule lacks.
static QString NoLinesReason(const Status &result, collect::CollectEngine &engine)
{
    if (result.IsNotFound())
        return CliText::tr("the rule has no data source");
    if (result.IsNotConfigured())
        return result.detail();
    const collect::CollectionState &state = engine.state();
    if (state.currentSource.isEmpty())
        return CliText::tr("the source text is empty");
    if (!state.currentSource.contains(engine.rule().listSeparator))
        return CliText::tr("the list separator does not occur in the source");
    if (!state.isSeries() && engine.dataItems().items.empty())
        return CliText::tr("string data needs a data name (--data-name)");
    return CliText::tr("no list item gave a six-digit code and a usable time or string");
}

RecordLines BuildRecordLines(collect::CollectEngine &engine, const RecordOptions &options)
{
    collect::CollectionState &state = engine.state();
    if (options.kind)
        state.dataKind = *options.kind;
    else if (state.dataKind.isEmpty())
        state.dataKind = kSeries;
    ChooseDataItem(engine, options);

    extract::ExtractContext context;
    context.programDir = engine.environment().programDir;
    context.clock = engine.environment().clock;
    extract::ExtractionDisplay display;
    CliTestImportHost host;
    const Status result = extract::TestImport(engine.rule(), state, engine.dataItems(), context, display, host);

    RecordLines out;
    // A step stopped by a limit has said why; the lines it built are not all there are.
    if (result.IsOutOfRange()) {
        out.limited = true;
        return out;
    }
    out.lines = display.records;
    if (out.lines.isEmpty())
        out.reason = NoLinesReason(result, engine);
    return out;
}

ExitStatus PrintRecordLines(collect::CollectEngine &engine, const RecordOptions &options)
{
    const RecordLines records = BuildRecordLines(engine, options);
    if (records.limited)
        return ExitStatus::Failed;
    // Without a line nothing is written (an --out file keeps what an earlier run wrote)
    // and the reason follows.
    if (!records.lines.isEmpty()) {
        if (!options.outFile.isEmpty()) {
            QString text;
            for (const QString &line : records.lines)
                text += line + QStringLiteral("\r\n");
            const Status written = WriteOutFile(options.outFile, codec::Encode(text));
            if (!written.ok()) {
                WriteProblem(u"collect", written);
                return ExitStatus::Failed;
            }
        } else {
            // UTF-8 on every system, as the source text of --source; --out gives code page 936.
            QByteArray out;
            for (const QString &line : records.lines) {
                out += line.toUtf8();
                out += '\n';
            }
            WriteRaw(stdout, out);
            std::fflush(stdout);
        }
        return ExitStatus::Ok;
    }
    WriteProblem(u"collect", CliText::tr("no record lines: %1").arg(records.reason));
    return ExitStatus::Failed;
}

}  // namespace lumenra::cli
