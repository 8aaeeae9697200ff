// lumenra-cli tdx: the TDX (通达信) tools, one row per tool in a table of their own.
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
#include "store/tdx/writes.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace lumenra::cli {

namespace {

using namespace lumenra::store::tdx;

struct TdxArgs {
    std::map<QString, QString> values;  // "--root" -> value
    QStringList files;
    std::set<QString> flags;  // options without a value that the tool takes ("--json")

    bool has(QStringView name) const { return values.count(name.toString()) > 0; }
    QString value(QStringView name) const { return has(name) ? values.at(name.toString()) : QString(); }
    bool flag(QStringView name) const { return flags.count(name.toString()) > 0; }
};

ExitStatus Usage(const QString &error) { return UsageError(u"tdx", error, TdxUsageText()); }

void Error(const QString &text) { WriteProblem(u"tdx", text); }

QString TypeWord(int type) { return type == 0 ? QStringLiteral("string") : QStringLiteral("series"); }

// The root cleaned of quotes and blanks; empty, with the problem printed, when it is no
// TDX installation (no T0002, or T0002 itself pasted): nothing is read or written then.
QString CheckedRoot(const TdxArgs &a)
{
    const store::RootCheck check = store::CheckTdxRoot(a.value(opt::kRoot));
    if (check.ok())
        return check.root;
    Error(store::TdxRootProblem(check));
    return {};
}

QString ProgramDir() { return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator(); }

ExitStatus List(const TdxArgs &a)
{
    const QString root = CheckedRoot(a);
    if (root.isEmpty())
        return ExitStatus::Usage;
    const auto records = ReadDataConfig(root);
    if (!records.ok()) {
        if (records.status.code() == ErrorCode::NotFound)
            Error(CliText::tr("no data items: %1 does not exist").arg(QDir::toNativeSeparators(DataConfigPath(root))));
        else
            WriteProblem(u"tdx", records.status);
        return ExitStatus::Failed;
    }
    for (const auto &item : DataItemsOf(records.value))
        WriteDataLine(stdout, QString::number(item.number) + u'\t' + TypeWord(item.kindFlag == u"0" ? 0 : 1) + u'\t' +
                                  item.name);
    return ExitStatus::Ok;
}

ExitStatus Create(const TdxArgs &a)
{
    CreateRequest request;
    request.root = a.value(opt::kRoot);
    request.programDir = ProgramDir();
    if (!a.has(opt::kName))
        return Usage(CliText::tr("missing --name NAME"));
    request.name = a.value(opt::kName);
    const QString type = a.value(opt::kType);
    if (type == u"series")
        request.type = kTypeSeries;
    else if (type == u"string")
        request.type = kTypeString;
    else
        return Usage(CliText::tr("--type must be series or string"));
    if (a.has(opt::kNumber)) {
        const auto n = ParseDataNumber(a.value(opt::kNumber));
        if (!n)
            return Usage(QStringLiteral("请输入一个有效的数字 (--number takes a whole number 1 to 65535)"));
        request.wanted = *n;
    }

    request.root = CheckedRoot(a);
    if (request.root.isEmpty())
        return ExitStatus::Usage;
    std::vector<store::DataItem> known;
    const auto records = ReadDataConfig(request.root);
    if (records.ok()) {
        known = DataItemsOf(records.value);
    } else if (records.status.code() != ErrorCode::NotFound) {
        WriteProblem(u"tdx", records.status);
        return ExitStatus::Failed;
    }
    const CreateOutcome outcome = CreateDataNumberInRun(request, known, BackupsKept(-1));
    if (outcome.result > 0) {
        WriteLine(stdout, QString::number(outcome.result));
        WriteLine(stderr, QStringLiteral("创建数据名：") + outcome.storedName + QStringLiteral("\n数据号：") +
                              QString::number(outcome.result) +
                              (request.type == kTypeString ? QStringLiteral("\n类型：字符串")
                                                           : QStringLiteral("\n类型：序列")) +
                              QStringLiteral("\n请重新登录通达信。"));
        return ExitStatus::Ok;
    }
    if (outcome.result == 0) {
        WriteLine(stderr, CreateRefusalText(request.name, outcome.refusal, request.wanted));
        return ExitStatus::Failed;
    }
    WriteLine(stderr, QStringLiteral("创建数据名 ") + request.name + QStringLiteral(" 发生错误，请检查后重新操作。"));
    WriteProblem(u"tdx", outcome.status);
    return ExitStatus::Failed;
}

// The files of one tdx import, in order, into signals_user_<number>.
struct SignalRun {
    int failed = 0;  // failed, missing or nothing stored
    bool wrote = false;
    bool stopped = false;
};

SignalRun ImportSignalFiles(const QString &root, int number, const QStringList &files, CliHost &host,
                            store::RunState &state)
{
    SignalRun run;
    for (const QString &file : files) {
        if (host.stopRequested()) {
            run.stopped = true;
            break;
        }
        ++state.counter;
        if (!FileExists(file)) {
            host.log(LogLine(QStringLiteral(" 文件不存在 ") + file));
            ++run.failed;
            ++state.missing;
            host.fileFinished({store::FileReport::Pass::Series, BaseName(file), file, true, {}});
            continue;
        }
        const store::ImportOutcome outcome = ImportSignalSeries(root, number, BaseName(file), file, host);
        host.fileFinished({store::FileReport::Pass::Series, BaseName(file), file, false, outcome});
        state.failed += outcome.failed() ? 1 : 0;
        state.empty += outcome.kind == store::ImportOutcome::Kind::NothingToImport ? 1 : 0;
        // A file from which no record was stored counts as failed too.
        if (outcome.failed() || outcome.kind == store::ImportOutcome::Kind::NothingToImport)
            ++run.failed;
        run.wrote = run.wrote || outcome.kind == store::ImportOutcome::Kind::Imported;
    }
    run.stopped = run.stopped || host.stopRequested();
    return run;
}

// A warning, not a refusal: the files are imported all the same.
void WarnUnlessRegistered(const QString &root, int number)
{
    const auto records = ReadDataConfig(root);
    if (!records.ok())
        return;
    for (const auto &r : records.value)
        if (r.number == number)
            return;
    Error(CliText::tr("warning: data number %1 is not in datacfg.dat; create it with \"lumenra-cli tdx create\"")
              .arg(number));
}

ExitStatus Import(const TdxArgs &a)
{
    if (!a.has(opt::kNumber))
        return Usage(CliText::tr("missing --number N"));
    const auto number = ParseDataNumber(a.value(opt::kNumber));
    if (!number)
        return Usage(CliText::tr("--number takes a whole number 1 to 65535"));
    if (a.files.isEmpty())
        return Usage(CliText::tr("missing FILE"));
    const QString root = CheckedRoot(a);
    if (root.isEmpty())
        return ExitStatus::Usage;
    WarnUnlessRegistered(root, *number);

    CliHost host(root, TraceLogPath(), {});
    const bool json = a.flag(opt::kJson);
    host.setQuiet(a.flag(opt::kQuiet));
    host.setJson(json);
    // A run killed between writing a signal file's temporary copy and its rename left
    // that copy behind; it is removed before anything else is written.
    RemoveLeftoverTemporaries(SignalFolder(root, QString::number(*number)), QStringLiteral("*.dat"));
    // SIGINT or SIGTERM stops the run after the file under way, as import does.
    CliHost::InstallStopHandlers();
    // The signal files the import changes keep their old versions in the run's backup.
    store::BackupRun backup(root, BackupsKept(-1));
    store::RunState state;
    const SignalRun run = ImportSignalFiles(root, *number, a.files, host, state);
    backup.finish(run.failed == 0 && !run.stopped && !host.stopRequested());
    // TDX reads its signal files at start-up: the hint only when something was written.
    if (run.wrote)
        host.log(LogLine(TdxRestartText()));
    const bool stopped = run.stopped || host.stopRequested();
    if (json) {
        state.backupId = backup.id();
        WriteRunObject(root, stopped ? store::RunResult::Stopped : store::RunResult::Finished, state,
                       host.takePendingLog());
    }
    if (stopped) {
        WriteProblem(u"tdx import", CliText::tr("stopped before all files were imported"));
        return ExitStatus::Failed;
    }
    return run.failed > 0 ? ExitStatus::Failed : ExitStatus::Ok;
}

ExitStatus Blocks(const TdxArgs &a)
{
    const QString dir = a.value(opt::kProgramDir);
    if (!FolderExists(BlockFolder(dir))) {
        Error(QStringLiteral("程序未放在通达信根目录，将无法写入板块中 (no %1)")
                  .arg(QDir::toNativeSeparators(BlockFolder(dir))));
        return ExitStatus::Failed;
    }
    std::vector<BlockRecord> blocks{{kOwnBlockName, QString()}};
    const auto config = ReadBlockConfig(dir);
    if (config.ok())
        blocks.insert(blocks.end(), config.value.begin(), config.value.end());
    else if (config.status.code() == ErrorCode::NotFound)
        WriteLine(stderr, QStringLiteral("通达信未创建用户板块，当前仅能添加进自选股"));
    else
        WriteProblem(u"tdx", config.status);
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
    return failed > 0 ? ExitStatus::Failed : ExitStatus::Ok;
}

}  // namespace

QString TdxRestartText() { return QStringLiteral(" 通达信需重新启动才能读取新数据，请重新登录通达信。"); }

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

namespace {

struct TdxTool {
    QStringView name;
    std::vector<QStringView> values;  // the options with a value it takes
    std::vector<QStringView> flags;   // and those without
    ExitStatus (*run)(const TdxArgs &args);
};

const std::vector<TdxTool> &TdxTools()
{
    static const std::vector<TdxTool> tools = {
        {u"list", {opt::kRoot}, {}, List},
        {u"create", {opt::kRoot, opt::kName, opt::kType, opt::kNumber}, {}, Create},
        {u"import", {opt::kRoot, opt::kNumber}, {opt::kJson, opt::kQuiet}, Import},
        {u"blocks", {opt::kProgramDir}, {}, Blocks},
    };
    return tools;
}

}  // namespace

ExitStatus RunTdx(const QStringList &args)
{
    if (args.isEmpty())
        return Usage(CliText::tr("missing tdx command"));
    const QString &word = args.first();
    if (IsHelpWord(word) || word == u"help")
        return PrintUsage(TdxUsageText());
    const auto &tools = TdxTools();
    const auto tool = std::find_if(tools.begin(), tools.end(), [&](const TdxTool &t) { return t.name == word; });
    if (tool == tools.end())
        return Usage(CliText::tr("unknown tdx command: %1").arg(word));

    TdxArgs a;
    std::vector<Option> options;
    for (QStringView name : tool->values)
        options.push_back(CheckedOption(name, [&a, name](const QString &value) {
            a.values[name.toString()] = value;
            return QString();
        }));
    for (QStringView name : tool->flags)
        options.push_back({name, false, [&a, name](const QString &) {
                               a.flags.insert(name.toString());
                               return QString();
                           }});
    const ParsedOptions parsed = ParseOptions(args.mid(1), options,
                                              {[&a](const QString &file) {
                                                   a.files.append(file);
                                                   return QString();
                                               },
                                               {}});
    if (parsed.help)
        return PrintUsage(TdxUsageText());
    if (!parsed.error.isEmpty())
        return Usage(parsed.error);
    if (tool->run != Import && !a.files.isEmpty())
        return Usage(CliText::tr("unexpected argument: %1").arg(a.files.first()));
    // Every tool but blocks works on a TDX root.
    if (tool->run == Blocks) {
        if (!a.has(opt::kProgramDir))
            return Usage(CliText::tr("missing --program-dir DIR (the TDX directory)"));
    } else if (!a.has(opt::kRoot)) {
        return Usage(CliText::tr("missing --root DIR (the TDX directory)"));
    }
    return tool->run(a);
}

}  // namespace lumenra::cli
