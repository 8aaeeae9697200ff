#include "cli/collect.h"

#include "base/fspath.h"
#include "base/programfiles.h"
#include "cli/clihost.h"
#include "cli/collect_import.h"
#include "cli/collect_records.h"
#include "cli/clitext.h"
#include "cli/console.h"
#include "cli/exitstatus.h"
#include "collect/rule.h"
#include "collect/run.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace lumenra::cli {

namespace {

void Problem(const QString &text) { WriteLine(stderr, QStringLiteral("lumenra-cli collect: ") + text); }

// The problems of the engine's last run, one line each.
void PrintProblems(const collect::CollectEngine &engine)
{
    for (const Status &p : engine.lastProblems())
        Problem(collect::ProblemLine(p));
}

}  // namespace

int RunCollectCommand(const Options &o)
{
    // The program folder as the window uses it: settings, odl.ini, run.log, tmp.txt and
    // the base of relative local data sources.
    QString programDir = o.programDir.isEmpty() ? QCoreApplication::applicationDirPath() : o.programDir;
    programDir = QDir::cleanPath(QDir(ToFsPath(programDir)).absolutePath()) + u'/';

    const Result<QStringList> lines = collect::ReadRuleFile(o.ruleFile);
    if (!lines.ok()) {
        Problem(lines.status.code() == ErrorCode::NotFound ? CliText::tr("no such rule file: %1").arg(o.ruleFile)
                                                           : lines.status.message());
        return kExitFailed;
    }
    if (lines.value.isEmpty()) {
        Problem(CliText::tr("the rule file is empty: %1").arg(o.ruleFile));
        return kExitFailed;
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

    const CollectImport &to = o.importTo;
    if (!to.dzhRoot.isEmpty() || !to.tdxRoot.isEmpty()) {
        PrintProblems(engine);
        const RecordLines records = BuildRecordLines(engine, o.records);
        if (records.limited)
            return kExitFailed;  // the step has said why; its lines are not all there are
        if (records.lines.isEmpty()) {
            Problem(CliText::tr("no record lines: %1").arg(records.reason));
            return kExitFailed;
        }
        const store::DataItem *item = engine.dataItems().selectedItem();
        const QString name = !to.name.isEmpty() ? to.name : item ? item->name : QString();
        if (name.isEmpty()) {
            Problem(CliText::tr("no data name to import under (--name NAME, or --data-name)"));
            return kExitFailed;
        }
        return ImportRecordLines(records.lines, engine.state().isSeries(), name, engine.dataItems().dataNumber, to);
    }
    if (!o.printSource) {
        PrintProblems(engine);
        return PrintRecordLines(engine, o.records);
    }

    WriteRaw(stdout, engine.state().currentSource.toUtf8());
    std::fflush(stdout);
    PrintProblems(engine);
    return engine.lastProblems().isEmpty() ? kExitOk : kExitFailed;
}

}  // namespace lumenra::cli
