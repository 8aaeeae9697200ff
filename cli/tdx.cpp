#include "cli/exitstatus.h"
#include "cli/tdx.h"

#include "base/atomicfile.h"

#include "base/fspath.h"
#include "base/logtime.h"
#include "base/programfiles.h"
#include "base/textfile.h"
#include "cli/clihost.h"
#include "cli/clitext.h"
#include "cli/console.h"
#include "cli/options.h"
#include "cli/undo.h"
#include "store/backup.h"
#include "store/roots.h"
#include "store/tdx/blocks.h"
#include "store/tdx/datacfg.h"
#include "store/tdx/files.h"
#include "store/tdx/import.h"
#include "store/tdx/text.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <map>

namespace lumenra::cli {

namespace {

using namespace lumenra::store::tdx;

struct TdxArgs {
    QString command;
    std::map<QString, QString> values;  // "--root" -> value
    QStringList files;
    bool help = false;
    QStringList flags;  // options without a value that the command takes ("--json")
};

int Usage(const QString &error)
{
    WriteLine(stderr, QStringLiteral("lumenra-cli tdx: ") + error);
    WriteLine(stderr, TdxUsageText());
    return kExitUsage;
}

void Error(const QString &text) { WriteLine(stderr, QStringLiteral("lumenra-cli tdx: ") + text); }

// Parses "--name value" and "--name=value" for the given option names; other
// arguments are files.
bool Parse(const QStringList &args, const QStringList &names, TdxArgs &out, QString &error)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--help" || a == u"-h") {
            out.help = true;
            return true;
        }
        if (!a.startsWith(u"--")) {
            out.files.append(a);
            continue;
        }
        if (names.contains(a) && (a == u"--json" || a == u"--quiet")) {
            out.flags << a;
            continue;
        }
        NamedArgument named = SplitNamed(a);
        if (!names.contains(named.name)) {
            error = CliText::tr("unknown option: %1").arg(a);
            return false;
        }
        error = TakeValue(args, i, named);
        if (!error.isEmpty())
            return false;
        out.values[named.name] = named.value;
    }
    return true;
}

QString TypeWord(int type) { return type == 0 ? QStringLiteral("string") : QStringLiteral("series"); }

// The root cleaned of quotes and blanks; empty, with the problem printed, when it is no
// TDX installation (no T0002, or T0002 itself pasted): nothing is read or written then.
QString CheckedRoot(const TdxArgs &a)
{
    const store::RootCheck check = store::CheckTdxRoot(a.values.at(QStringLiteral("--root")));
    if (check.ok())
        return check.root;
    Error(store::TdxRootProblem(check));
    return {};
}

QString ProgramDir() { return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator(); }

int List(const TdxArgs &a)
{
    const QString root = CheckedRoot(a);
    if (root.isEmpty())
        return kExitUsage;
    const auto records = ReadDataConfig(root);
    if (!records.ok()) {
        if (records.status.code() == ErrorCode::NotFound)
            Error(CliText::tr("no data items: %1 does not exist").arg(QDir::toNativeSeparators(DataConfigPath(root))));
        else
            Error(records.status.message());
        return kExitFailed;
    }
    for (const auto &item : DataItemsOf(records.value))
        WriteDataLine(stdout, QString::number(item.number) + u'\t' +
                                  TypeWord(item.kindFlag == u"0" ? 0 : 1) + u'\t' + item.name);
    return kExitOk;
}

int Create(const TdxArgs &a)
{
    CreateRequest request;
    request.root = a.values.at(QStringLiteral("--root"));
    request.programDir = ProgramDir();
    if (!a.values.count(QStringLiteral("--name")))
        return Usage(CliText::tr("missing --name NAME"));
    request.name = a.values.at(QStringLiteral("--name"));
    const QString type = a.values.count(QStringLiteral("--type")) ? a.values.at(QStringLiteral("--type")) : QString();
    if (type == u"series")
        request.type = kTypeSeries;
    else if (type == u"string")
        request.type = kTypeString;
    else
        return Usage(CliText::tr("--type must be series or string"));
    if (a.values.count(QStringLiteral("--number"))) {
        const auto n = ParseDataNumber(a.values.at(QStringLiteral("--number")));
        if (!n)
            return Usage(QStringLiteral("请输入一个有效的数字 (--number takes a whole number 1 to 65535)"));
        request.wanted = *n;
    }

    request.root = CheckedRoot(a);
    if (request.root.isEmpty())
        return kExitUsage;
    std::vector<store::DataItem> known;
    const auto records = ReadDataConfig(request.root);
    if (records.ok()) {
        known = DataItemsOf(records.value);
    } else if (records.status.code() != ErrorCode::NotFound) {
        Error(records.status.message());
        return kExitFailed;
    }
    store::BackupRun backup(request.root, BackupsKept(-1));
    const CreateOutcome outcome = CreateDataNumber(request, known);
    backup.finish(outcome.result > 0);
    if (outcome.result > 0) {
        WriteLine(stdout, QString::number(outcome.result));
        WriteLine(stderr, QStringLiteral("创建数据名：") + outcome.storedName + QStringLiteral("\n数据号：") +
                              QString::number(outcome.result) +
                              (request.type == kTypeString ? QStringLiteral("\n类型：字符串") : QStringLiteral("\n类型：序列")) +
                              QStringLiteral("\n请重新登录通达信。"));
        return kExitOk;
    }
    if (outcome.result == 0) {
        WriteLine(stderr, CreateRefusalText(request.name, outcome.refusal, request.wanted));
        return kExitFailed;
    }
    WriteLine(stderr, QStringLiteral("创建数据名 ") + request.name + QStringLiteral(" 发生错误，请检查后重新操作。"));
    Error(outcome.status.message());
    return kExitFailed;
}

int Import(const TdxArgs &a)
{
    if (!a.values.count(QStringLiteral("--number")))
        return Usage(CliText::tr("missing --number N"));
    const auto number = ParseDataNumber(a.values.at(QStringLiteral("--number")));
    if (!number)
        return Usage(CliText::tr("--number takes a whole number 1 to 65535"));
    if (a.files.isEmpty())
        return Usage(CliText::tr("missing FILE"));
    const QString root = CheckedRoot(a);
    if (root.isEmpty())
        return kExitUsage;

    if (const auto records = ReadDataConfig(root); records.ok()) {
        bool registered = false;
        for (const auto &r : records.value)
            registered = registered || r.number == *number;
        if (!registered)
            Error(CliText::tr("warning: data number %1 is not in datacfg.dat; create it with \"lumenra-cli tdx create\"")
                      .arg(*number));
    }

    const QString traceLog = QDir(QCoreApplication::applicationDirPath()).filePath(TraceLogFileName());
    CliHost host(root, traceLog, {});
    const bool json = a.flags.contains(QStringLiteral("--json"));
    host.setQuiet(a.flags.contains(QStringLiteral("--quiet")));
    host.setJson(json);
    store::RunState state;
    // A run killed between writing a signal file's temporary copy and its rename left
    // that copy behind; it is removed before anything else is written.
    RemoveLeftoverTemporaries(SignalFolder(root, QString::number(*number)), QStringLiteral("*.dat"));
    // SIGINT or SIGTERM stops the run after the file under way, as import does.
    CliHost::InstallStopHandlers();
    // The signal files the import changes keep their old versions in the run's backup.
    store::BackupRun backup(root, BackupsKept(-1));
    int failed = 0;
    bool wrote = false;
    bool stopped = false;
    for (const QString &file : a.files) {
        if (host.stopRequested()) {
            stopped = true;
            break;
        }
        ++state.counter;
        if (!FileExists(file)) {
            host.log(LogLine(QStringLiteral(" 文件不存在 ") + file));
            ++failed;
            ++state.missing;
            host.fileFinished({store::FileReport::Pass::Series, BaseName(file), file, true, {}});
            continue;
        }
        const store::ImportOutcome outcome = ImportSignalSeries(root, *number, BaseName(file), file, host);
        host.fileFinished({store::FileReport::Pass::Series, BaseName(file), file, false, outcome});
        state.failed += outcome.failed() ? 1 : 0;
        state.empty += outcome.kind == store::ImportOutcome::Kind::NothingToImport ? 1 : 0;
        // A file from which no record was stored counts as failed too.
        if (outcome.failed() || outcome.kind == store::ImportOutcome::Kind::NothingToImport)
            ++failed;
        wrote = wrote || outcome.kind == store::ImportOutcome::Kind::Imported;
    }
    backup.finish(failed == 0 && !stopped && !host.stopRequested());
    // TDX reads its signal files at start-up: the hint only when something was written.
    if (wrote)
        host.log(LogLine(QStringLiteral(" 通达信需重新启动才能读取新数据，请重新登录通达信。")));
    if (json) {
        state.backupId = backup.id();
        WriteRunObject(root, stopped || host.stopRequested() ? store::RunResult::Stopped : store::RunResult::Finished, state,
                       host.takePendingLog());
    }
    if (stopped || host.stopRequested()) {
        WriteLine(stderr, QStringLiteral("lumenra-cli tdx import: ") + CliText::tr("stopped before all files were imported"));
        return kExitFailed;
    }
    return failed > 0 ? kExitFailed : kExitOk;
}

int Blocks(const TdxArgs &a)
{
    const QString dir = a.values.at(QStringLiteral("--program-dir"));
    if (!FolderExists(BlockFolder(dir))) {
        Error(QStringLiteral("程序未放在通达信根目录，将无法写入板块中 (no %1)").arg(QDir::toNativeSeparators(BlockFolder(dir))));
        return kExitFailed;
    }
    std::vector<BlockRecord> blocks{{kOwnBlockName, QString()}};
    const auto config = ReadBlockConfig(dir);
    if (config.ok())
        blocks.insert(blocks.end(), config.value.begin(), config.value.end());
    else if (config.status.code() == ErrorCode::NotFound)
        WriteLine(stderr, QStringLiteral("通达信未创建用户板块，当前仅能添加进自选股"));
    else
        Error(config.status.message());
    int failed = config.ok() || config.status.code() == ErrorCode::NotFound ? 0 : 1;
    for (const BlockRecord &b : blocks) {
        const auto codes = ReadBlockCodes(dir, b.fileName);
        if (!codes.ok()) {
            Error(b.name + QStringLiteral(": ") + codes.status.message());
            ++failed;
        }
        WriteDataLine(stdout, b.name + u'\t' + (b.fileName.isEmpty() ? kOwnBlockFile : b.fileName) + u'\t' +
                                  (codes.ok() ? codes.value.join(u' ') : QString()));
    }
    return failed > 0 ? kExitFailed : kExitOk;
}

}  // namespace

QString TdxUsageText()
{
    return CliText::tr(
        "usage: lumenra-cli tdx list --root DIR\n"
        "       lumenra-cli tdx create --root DIR --name NAME --type series|string [--number N]\n"
        "       lumenra-cli tdx import --root DIR --number N [--json] [--quiet] FILE...\n"
        "       lumenra-cli tdx blocks --program-dir DIR\n"
        "\n"
        "TDX (通达信) tools. DIR is the TDX installation directory (the one holding T0002).\n"
        "  list     the data items of T0002\\signals\\datacfg.dat: number TAB type TAB name\n"
        "  create   registers a new data item (copy of datacfg.dat first, checked afterwards) and\n"
        "           prints its number; without --number the first free one of 1 to 9999\n"
        "  import   merges related-series files (code TAB date TAB value) into the signal files\n"
        "           T0002\\signals\\signals_user_N\\<market>_<code>.dat, one record per date;\n"
        "           --json and --quiet as for import (lumenra-cli help import)\n"
        "  blocks   the user blocks of T0002\\blocknew: name TAB file TAB codes\n"
        "TDX reads new data only after it is restarted.\n"
        "Exit status: 0 done, 1 failed (a file failed, was missing or stored no record, a name or number\n"
        "taken), 2 usage error or DIR is no TDX installation.\n");
}

int RunTdx(const QStringList &args)
{
    if (args.isEmpty())
        return Usage(CliText::tr("missing tdx command"));
    TdxArgs a;
    a.command = args.first();
    if (a.command == u"--help" || a.command == u"-h" || a.command == u"help") {
        WriteRaw(stdout, ConsoleLines(TdxUsageText()));
        std::fflush(stdout);
        return kExitOk;
    }
    QStringList names;
    const QString rootOption = QStringLiteral("--root");
    if (a.command == u"list")
        names = {rootOption};
    else if (a.command == u"create")
        names = {rootOption, QStringLiteral("--name"), QStringLiteral("--type"), QStringLiteral("--number")};
    else if (a.command == u"import")
        names = {rootOption, QStringLiteral("--number"), QStringLiteral("--json"), QStringLiteral("--quiet")};
    else if (a.command == u"blocks")
        names = {QStringLiteral("--program-dir")};
    else
        return Usage(CliText::tr("unknown tdx command: %1").arg(a.command));
    QString error;
    if (!Parse(args.mid(1), names, a, error))
        return Usage(error);
    if (a.help) {
        WriteRaw(stdout, ConsoleLines(TdxUsageText()));
        std::fflush(stdout);
        return kExitOk;
    }
    if (a.command != u"import" && !a.files.isEmpty())
        return Usage(CliText::tr("unexpected argument: %1").arg(a.files.first()));
    if (a.command == u"blocks") {
        if (!a.values.count(QStringLiteral("--program-dir")))
            return Usage(CliText::tr("missing --program-dir DIR (the TDX directory)"));
        return Blocks(a);
    }
    if (!a.values.count(rootOption))
        return Usage(CliText::tr("missing --root DIR (the TDX directory)"));
    if (a.command == u"list")
        return List(a);
    if (a.command == u"create")
        return Create(a);
    return Import(a);
}

}  // namespace lumenra::cli
