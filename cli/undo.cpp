// lumenra-cli undo: lists the run backups of a root and undoes a run.
#include "cli/undo.h"

#include "base/fspath.h"
#include "base/programfiles.h"
#include "cli/clitext.h"
#include "cli/console.h"
#include "cli/options.h"
#include "store/backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace lumenra::cli {

namespace {

ExitStatus Usage(const QString &error) { return UsageError(u"undo", error, UndoUsageText()); }

// An empty list becomes "-", so the names column of a listed run is never blank and the undo
// summary still reads "undone ID (-)".
QString Names(const QStringList &names)
{
    return names.isEmpty() ? QStringLiteral("-") : names.join(QStringLiteral(", "));
}

// The undone flag is looked at first: a run that was interrupted and then undone shows as
// "undone", not "interrupted". Both the text list and the JSON list take their state word from
// here.
QString StateText(const store::BackupRunInfo &r)
{
    if (r.undone)
        return QStringLiteral("undone");
    return r.finished ? QStringLiteral("done") : QStringLiteral("interrupted");
}

// Compact JSON holds no line breaks, so the added newline makes each object exactly one line. The
// flush passes it on at once, instead of leaving it in the buffer when standard output is a pipe.
void WriteJson(const QJsonObject &o)
{
    WriteRaw(stdout, QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    std::fflush(stdout);
}

// A default QJsonValue is null, so a missing id keeps its key in the object with the value null
// rather than "".
QJsonValue IdOrNull(const QString &id) { return id.isEmpty() ? QJsonValue() : QJsonValue(id); }

// --list --json: one object per run.
QJsonObject RunObject(const store::BackupRunInfo &r)
{
    QJsonObject o;
    o[QStringLiteral("type")] = QStringLiteral("backup");
    o[QStringLiteral("id")] = r.id;
    o[QStringLiteral("time")] = r.time;
    o[QStringLiteral("kind")] = r.kind;
    o[QStringLiteral("undoes")] = IdOrNull(r.undoes);
    o[QStringLiteral("state")] = StateText(r);
    o[QStringLiteral("names")] = QJsonArray::fromStringList(r.names);
    o[QStringLiteral("files")] = QJsonArray::fromStringList(r.files);
    return o;
}

// The undo's object: outcome "undone", "changed" (refused: files changed after the run)
// or "failed".
QJsonObject UndoObject(const store::UndoOutcome &out)
{
    QJsonObject o;
    o[QStringLiteral("type")] = QStringLiteral("undo");
    // Success is tested first, so an undo that went through is "undone" even if changedFiles names
    // files. The list only decides between the two words for a failure.
    o[QStringLiteral("outcome")] = out.status.ok()               ? QStringLiteral("undone")
                                   : !out.changedFiles.isEmpty() ? QStringLiteral("changed")
                                                                 : QStringLiteral("failed");
    o[QStringLiteral("run")] = IdOrNull(out.undoneId);
    o[QStringLiteral("names")] = QJsonArray::fromStringList(out.names);
    o[QStringLiteral("restored")] = out.restored;
    o[QStringLiteral("removed")] = out.removed;
    o[QStringLiteral("changed")] = QJsonArray::fromStringList(out.changedFiles);
    o[QStringLiteral("backup")] = IdOrNull(out.backupId);
    // The "error" key exists only after a failure; a reader has to test for its presence, not for
    // an empty text.
    if (!out.status.ok())
        o[QStringLiteral("error")] = out.status.message();
    return o;
}

// An empty id lists every run, otherwise only the run with exactly that id is shown. Runs appear
// in the order ListBackupRuns returns them.
ExitStatus List(const QString &root, const QString &id, bool json)
{
    const QList<store::BackupRunInfo> runs = store::ListBackupRuns(root);
    bool found = false;
    for (const store::BackupRunInfo &r : runs) {
        if (!id.isEmpty() && r.id != id)
            continue;
        found = true;
        // The JSON object already carries the file names, so this branch skips the text lines
        // below, including the file lines that an id adds.
        if (json) {
            WriteJson(RunObject(r));
            continue;
        }
        // An undo is shown with the run it took back, as "undo of ID"; other kinds are printed as
        // stored.
        const QString kind = r.kind == u"undo" ? QStringLiteral("undo of ") + r.undoes : r.kind;
        // Six fields parted by tabs: id, time, kind, state, names, file count. Names are joined
        // with ", ", so they stay within one field.
        WriteDataLine(stdout, r.id + QLatin1Char('\t') + r.time + QLatin1Char('\t') + kind + QLatin1Char('\t') +
                                  StateText(r) + QLatin1Char('\t') + Names(r.names) + QLatin1Char('\t') +
                                  QString::number(r.files.size()) + QStringLiteral(" file(s)"));
        if (!id.isEmpty())
            for (const QString &f : r.files)
                WriteDataLine(stdout, QStringLiteral("  ") + DisplayPath(f));
    }
    // Finding nothing is a failure only when an id was asked for; a root without runs gives an
    // empty list and Ok.
    if (!id.isEmpty() && !found) {
        WriteProblem(u"undo", CliText::tr("no backup run %1").arg(id));
        return ExitStatus::Failed;
    }
    return ExitStatus::Ok;
}

}  // namespace

// Zero is a real choice (it turns backups off), so only a negative option means "not given" and
// leads to the settings file. 0 returns 0 without reading that file, -1 reads it.
int BackupsKept(int option)
{
    if (option >= 0)
        return option;
    return store::BackupRunsFromSettings(QDir(QCoreApplication::applicationDirPath()).filePath(SettingsFileName()));
}

ExitStatus RunUndo(const QStringList &args)
{
    QString root, id;
    bool list = false, force = false, json = false;
    // Stays -1 when --backups is absent, which sends BackupsKept to the settings file.
    int backups = -1;
    const ParsedOptions parsed =
        ParseOptions(args, {FlagOption(opt::kList, list), FlagOption(opt::kForce, force),
                            // Undo prints only its summary or its failure: --quiet leaves it as it is.
                            IgnoredFlag(opt::kQuiet), FlagOption(opt::kJson, json), ValueOption(opt::kRoot, root),
                            ValueOption(opt::kRun, id), WholeNumberOption(opt::kBackups, 0, backups)});
    // Help comes before the error and root checks, so --help prints the usage text even when the
    // other arguments are wrong or --root is missing.
    if (parsed.help)
        return PrintUsage(UndoUsageText());
    if (!parsed.error.isEmpty())
        return Usage(parsed.error);
    if (root.isEmpty())
        return Usage(CliText::tr("missing --root DIR (the DZH or TDX installation directory)"));
    // Listing returns before anything is undone, so --force and --backups have no effect together
    // with --list.
    if (list)
        return List(root, id, json);

    // An empty id is passed on as it is and stands for the default choice of run; out.undoneId
    // then tells which run was taken.
    const store::UndoOutcome out = store::UndoBackupRun(root, id, force, BackupsKept(backups));
    // Written before the failure checks, so standard output gets its object for every outcome,
    // failures included.
    if (json)
        WriteJson(UndoObject(out));
    // Changed files alone are no failure; the status must have failed too. This check precedes the
    // general one so that the user sees the file names and the hint at --force.
    if (!out.changedFiles.isEmpty() && !out.status.ok()) {
        WriteProblem(u"undo", CliText::tr("files changed after run %1 (--force undoes it anyway):").arg(out.undoneId));
        for (const QString &f : out.changedFiles)
            WriteDataLine(stderr, QStringLiteral("  ") + DisplayPath(f));
        return ExitStatus::Failed;
    }
    if (!out.status.ok()) {
        WriteProblem(u"undo", out.status);
        return ExitStatus::Failed;
    }
    QString line = QStringLiteral("undone ") + out.undoneId + QStringLiteral(" (") + Names(out.names) +
                   QStringLiteral("): ") + QString::number(out.restored) + QStringLiteral(" restored, ") +
                   QString::number(out.removed) + QStringLiteral(" removed");
    // Without a backup of this undo there is no id to name, and the clause is left out. Otherwise
    // the id can be given to --run to reverse this undo.
    if (!out.backupId.isEmpty())
        line += QStringLiteral("; this undo is run ") + out.backupId;
    // With --json the summary moves to standard error, which leaves standard output to the object
    // alone.
    WriteDataLine(json ? stderr : stdout, line);
    return ExitStatus::Ok;
}

// Printed for --help and passed along with every usage error. It spells out the JSON keys, outcome
// words and list columns, so a change in RunObject, UndoObject or List has to be made here as
// well.
QString UndoUsageText()
{
    return CliText::tr(
        "usage: lumenra-cli undo --root DIR [--list] [--run ID] [--force] [--backups N] [--json] [--quiet]\n"
        "\n"
        "Every import (and tdx import, tdx create, undo) keeps the old versions of the store files it\n"
        "changes in a backup of that run: DIR\\USERDATA\\LumenraBackup\\ID\\ for DZH and\n"
        "DIR\\T0002\\LumenraBackup\\ID\\ for TDX, ID being yyyymmdd-hhmmss-n. The last 10 runs are kept\n"
        "([备份] 保留次数 in Lumenra_setup.ini beside the program; 0 turns backups off).\n"
        "\n"
        "  --list      show the runs, newest first: id, time, kind, state, data names, file count\n"
        "              (with --run ID: that run and its files)\n"
        "  --run ID    undo that run (default: the newest import that is not undone)\n"
        "  --force     undo even when a file changed after that run\n"
        "  --backups N keep N runs after this undo (default as for import)\n"
        "  --json      standard output gets one JSON object (UTF-8, one line): type \"undo\", outcome\n"
        "              (undone, changed or failed), run, names, restored, removed, changed (files\n"
        "              changed after the run), backup (this undo's own run) and error; with --list one\n"
        "              object per run: type \"backup\", id, time, kind, undoes, state, names, files.\n"
        "              The text lines go to standard error\n"
        "  --quiet     accepted as for import (undo prints only its summary or its failure)\n"
        "\n"
        "Undo puts back every file the run replaced and removes every file it created; a run that\n"
        "was interrupted is undone as far as it got. The undo is a run with its own backup, so\n"
        "\"undo --run ID\" of an undo puts the undone run back.\n"
        "Exit status: 0 undone or listed, 1 nothing to undo, a file changed after the run (named)\n"
        "or a file could not be put back, 2 usage error.\n");
}

}  // namespace lumenra::cli
