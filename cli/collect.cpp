// lumenra-cli collect: parses its options, runs the rule's collection, and hands the
// source to the record lines (printed, written or imported).
#include "cli/collect.h"

#include "base/fspath.h"
#include "base/programfiles.h"
#include "cli/clihost.h"
#include "cli/collectimport.h"
#include "cli/collectrecords.h"
#include "cli/clitext.h"
#include "cli/console.h"
#include "cli/options.h"
#include "collect/rule.h"
#include "collect/run.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace lumenra::cli {

namespace {

struct CollectArgs {
    QString ruleFile;          // --rule FILE.qov
    QString programDir;        // --program-dir DIR; empty: the folder of the executable
    bool printSource = false;  // --source: print the collected source text
    RecordOptions records;     // --kind, --data-number, --data-name, --out, --pages: the record lines
    CollectImport importTo;    // --import-dzh DIR / --import-tdx DIR, --name NAME, --backups N
};

void Problem(const QString &text) { WriteProblem(u"collect", text); }

// The problems of the engine's last run, one line each.
void PrintProblems(const collect::CollectEngine &engine)
{
    for (const Status &p : engine.lastProblems())
        Problem(collect::ProblemLine(p));
}

// The usage error of the options, or an empty text.
QString Parse(const QStringList &args, CollectArgs &a, bool &help)
{
    CollectImport &to = a.importTo;
    std::vector<Option> options = {FlagOption(opt::kSource, a.printSource),
                                   FlagOption(opt::kQuiet, to.quiet),
                                   FlagOption(opt::kJson, to.json),
                                   ValueOption(opt::kRule, a.ruleFile),
                                   ValueOption(opt::kProgramDir, a.programDir),
                                   ValueOption(opt::kImportDzh, to.dzhRoot),
                                   ValueOption(opt::kImportTdx, to.tdxRoot),
                                   ValueOption(opt::kName, to.name),
                                   WholeNumberOption(opt::kBackups, 0, to.backups)};
    for (Option &o : RecordOptionList(a.records))
        options.push_back(std::move(o));
    const ParsedOptions parsed =
        ParseOptions(args, options, {{}, CliText::tr("unexpected argument: %1 (the rule file goes after --rule)")});
    help = parsed.help;
    if (!parsed.error.isEmpty() || help)
        return parsed.error;
    if (a.ruleFile.isEmpty())
        return CliText::tr("missing --rule FILE.qov");
    if (!to.dzhRoot.isEmpty() && !to.tdxRoot.isEmpty())
        return CliText::tr("--import-dzh and --import-tdx cannot go together");
    const bool importing = !to.dzhRoot.isEmpty() || !to.tdxRoot.isEmpty();
    if (importing && (a.printSource || !a.records.outFile.isEmpty()))
        return CliText::tr("--import-dzh and --import-tdx take neither --source nor --out");
    if (!importing && (!to.name.isEmpty() || to.backups >= 0))
        return CliText::tr("--name and --backups go with --import-dzh or --import-tdx");
    if (!importing && (to.quiet || to.json))
        return CliText::tr("--quiet and --json go with --import-dzh or --import-tdx");
    return {};
}

// --import-dzh / --import-tdx: the record lines of the collected source into a store.
ExitStatus ImportCollected(collect::CollectEngine &engine, const CollectArgs &o)
{
    const CollectImport &to = o.importTo;
    PrintProblems(engine);
    const RecordLines records = BuildRecordLines(engine, o.records);
    if (records.limited)
        return ExitStatus::Failed;  // the step has said why; its lines are not all there are
    if (records.lines.isEmpty()) {
        Problem(CliText::tr("no record lines: %1").arg(records.reason));
        return ExitStatus::Failed;
    }
    const store::DataItem *item = engine.dataItems().selectedItem();
    const QString name = !to.name.isEmpty() ? to.name : item ? item->name : QString();
    if (name.isEmpty()) {
        Problem(CliText::tr("no data name to import under (--name NAME, or --data-name)"));
        return ExitStatus::Failed;
    }
    return ImportRecordLines(records.lines, engine.state().isSeries(), name, engine.dataItems().dataNumber, to);
}

ExitStatus Collect(const CollectArgs &o)
{
    // The program folder as the window uses it: settings, odl.ini, run.log, tmp.txt and
    // the base of relative local data sources.
    QString programDir = o.programDir.isEmpty() ? QCoreApplication::applicationDirPath() : o.programDir;
    programDir = QDir::cleanPath(QDir(ToFsPath(programDir)).absolutePath()) + u'/';

    const Result<QStringList> lines = collect::ReadRuleFile(o.ruleFile);
    if (!lines.ok()) {
        Problem(lines.status.code() == ErrorCode::NotFound ? CliText::tr("no such rule file: %1").arg(o.ruleFile)
                                                           : lines.status.message());
        return ExitStatus::Failed;
    }
    if (lines.value.isEmpty()) {
        Problem(CliText::tr("the rule file is empty: %1").arg(o.ruleFile));
        return ExitStatus::Failed;
    }

    collect::CollectEnvironment env;
    env.programDir = programDir;
    env.settingsFile = programDir + SettingsFileName();
    StderrMessages messages;
    env.messages = &messages;
    env.pages = o.records.pages;
    collect::CollectEngine engine(env);
    engine.state().dataSource = lines.value.first();
    if (!collect::ApplyRuleLines(lines.value, engine.rule()).ok())
        Problem(CliText::tr("the rule file has %1 of its %2 lines; the later fields keep their defaults")
                    .arg(lines.value.size())
                    .arg(collect::kRuleFieldLines + 1));

    engine.runDataSource();

    if (!o.importTo.dzhRoot.isEmpty() || !o.importTo.tdxRoot.isEmpty())
        return ImportCollected(engine, o);
    if (!o.printSource) {
        PrintProblems(engine);
        return PrintRecordLines(engine, o.records);
    }

    WriteRaw(stdout, engine.state().currentSource.toUtf8());
    std::fflush(stdout);
    PrintProblems(engine);
    return engine.lastProblems().isEmpty() ? ExitStatus::Ok : ExitStatus::Failed;
}

}  // namespace

ExitStatus RunCollect(const QStringList &args)
{
    CollectArgs a;
    bool help = false;
    if (const QString error = Parse(args, a, help); !error.isEmpty())
        return UsageError({}, error, CollectUsageText());
    if (help)
        return PrintUsage(CollectUsageText());
    return Collect(a);
}

QString CollectUsageText()
{
    return CliText::tr(
               "usage: lumenra-cli collect --rule FILE.qov [--source] [--program-dir DIR]\n"
               "                           [--kind 序列|字符串] [--data-number N] [--data-name NAME] [--out FILE]\n"
               "                           [--pages FROM-TO]\n"
               "\n"
               "Runs the collection of a rule file: line 0 is the data source (a local file, or a web task\n"
               "\"【remark】address\" with its pre-collection, [页码], [预采集] and date variables; every page of\n"
               "起点页码 to 终点页码 in steps of 间隔页码, each cut and filtered, a failed page reported), lines 1 to "
               "28\n"
               "the rule fields. Then runs the test import over the source and prints its record lines on\n"
               "standard output, one per line, in order; failure lines and messages go to standard error.\n"
               "\n"
               "  --source           print the collected source text instead (UTF-8)\n"
               "  --rule FILE.qov    the rule file\n"
               "  --program-dir DIR  the folder of the settings, odl.ini and run.log (default: the folder\n"
               "                     of this program); relative local data sources are taken in it\n") +
           RecordOptionsUsage() + QStringLiteral("\n\n") +
           CliText::tr(
               "Collect and import in one step:\n"
               "       lumenra-cli collect --rule FILE.qov (--import-dzh DIR | --import-tdx DIR) [--name NAME]\n"
               "                           [--backups N] [--kind ...] [--data-number N] [--data-name NAME]\n"
               "  --import-dzh DIR   import the record lines into the DZH store under DIR, as import does:\n"
               "                     series lines as related series, string lines as string data (code -> the\n"
               "                     time and string field), under NAME (default: the rule's data name,\n"
               "                     --data-name or the settings' 数据号 of the data source)\n"
               "  --import-tdx DIR   import the series lines into DIR\\T0002\\signals\\signals_user_N (N the data\n"
               "                     number), as tdx import does\n"
               "  --backups N        run backups kept, as for import\n"
               "  --json, --quiet    as for import (lumenra-cli help import)\n"
               "A rule that yields no record line is a failure (exit 1); so is a record line that cannot be\n"
               "imported (it is named).") +
           QStringLiteral("\n\n") +
           CliText::tr("Exit status: 0 collected (with --source) or at least one record line built, 1 rule file\n"
                       "unreadable, the fetch failed or no record line, 2 usage error.\n");
}

}  // namespace lumenra::cli
