#include "cli/options.h"

#include "cli/clitext.h"

namespace lumenra::cli {

namespace {

bool IsHelp(const QString &a) { return a == u"--help" || a == u"-h"; }

ParseResult Help(const QString &topic)
{
    ParseResult help;
    help.options.command = Command::Help;
    help.options.helpTopic = topic;
    return help;
}

}  // namespace

NamedArgument SplitNamed(const QString &a)
{
    const qsizetype eq = a.indexOf(u'=');
    if (a.startsWith(u"--") && eq > 2)
        return {a.left(eq), a.mid(eq + 1), true};
    return {a, {}, false};
}

QString TakeValue(const QStringList &args, qsizetype &i, NamedArgument &a)
{
    if (!a.haveValue) {
        if (i + 1 >= args.size())
            return CliText::tr("option %1 needs a value").arg(a.name);
        a.value = args[++i];
    }
    if (a.value.isEmpty())
        return CliText::tr("option %1 needs a non-empty value").arg(a.name);
    return {};
}

namespace {

ParseResult Fail(const QString &topic, const QString &error)
{
    ParseResult r;
    r.error = error;
    r.usageTopic = topic;
    return r;
}

ParseResult ParseImport(const QStringList &args)
{
    ParseResult r;
    r.options.command = Command::Import;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (IsHelp(a))
            return Help(QStringLiteral("import"));
        if (a == u"--sync") {
            r.options.sync = true;
            continue;
        }
        if (a == u"--quiet") {
            r.options.quiet = true;
            continue;
        }
        if (a == u"--json") {
            r.options.json = true;
            continue;
        }
        if (a == u"--dry-run") {
            r.options.dryRun = true;
            continue;
        }
        if (a == u"--create-store") {
            r.options.createStore = true;
            continue;
        }
        NamedArgument named = SplitNamed(a);
        const auto &[name, value, haveValue] = named;
        QString *single = nullptr;
        QStringList *list = nullptr;
        const bool workers = name == u"--workers";
        const bool backups = name == u"--backups";
        if (name == u"--root")
            single = &r.options.root;
        else if (workers || backups) {
            // a number, parsed below
        }
        else if (name == u"--series")
            list = &r.options.series;
        else if (name == u"--string")
            list = &r.options.strings;
        else if (name == u"--unrelated")
            list = &r.options.unrelated;
        else if (a.startsWith(u'-'))
            return Fail(QStringLiteral("import"), CliText::tr("unknown option: %1").arg(a));
        else
            return Fail(QStringLiteral("import"),
                        CliText::tr("unexpected argument: %1 (input files go after --series, --string or --unrelated)")
                            .arg(a));
        if (const QString error = TakeValue(args, i, named); !error.isEmpty())
            return Fail(QStringLiteral("import"), error);
        if (workers) {
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok || n < 1)
                return Fail(QStringLiteral("import"),
                            CliText::tr("option --workers needs a whole number of at least 1: %1").arg(value));
            r.options.workers = n;
        } else if (backups) {
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok || n < 0)
                return Fail(QStringLiteral("import"),
                            QStringLiteral("option --backups needs a whole number of at least 0: %1").arg(value));
            r.options.backups = n;
        } else if (single) {
            *single = value;
        } else {
            list->append(value);
        }
    }
    if (r.options.root.isEmpty())
        return Fail(QStringLiteral("import"), CliText::tr("missing --root DIR (the DZH installation directory)"));
    return r;
}

ParseResult ParseDump(const QStringList &args)
{
    ParseResult r;
    r.options.command = Command::Dump;
    QStringList files;
    for (const QString &a : args) {
        if (IsHelp(a))
            return Help(QStringLiteral("dump"));
        if (a.startsWith(u'-') && a.size() > 1)
            return Fail(QStringLiteral("dump"), CliText::tr("unknown option: %1").arg(a));
        files.append(a);
    }
    if (files.size() != 1)
        return Fail(QStringLiteral("dump"), files.isEmpty() ? CliText::tr("missing FILE")
                                                            : CliText::tr("dump takes exactly one FILE"));
    r.options.dumpFile = files.first();
    return r;
}

ParseResult ParseCollect(const QStringList &args)
{
    const QString topic = QStringLiteral("collect");
    ParseResult r;
    r.options.command = Command::Collect;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (IsHelp(a))
            return Help(topic);
        if (a == u"--source") {
            r.options.printSource = true;
            continue;
        }
        if (a == u"--quiet" || a == u"--json") {
            (a == u"--quiet" ? r.options.importTo.quiet : r.options.importTo.json) = true;
            continue;
        }
        NamedArgument named = SplitNamed(a);
        const auto &[name, value, haveValue] = named;
        QString *target = nullptr;
        const bool recordOption = IsRecordOption(name);
        const bool backups = name == u"--backups";
        if (name == u"--rule")
            target = &r.options.ruleFile;
        else if (name == u"--program-dir")
            target = &r.options.programDir;
        else if (name == u"--import-dzh")
            target = &r.options.importTo.dzhRoot;
        else if (name == u"--import-tdx")
            target = &r.options.importTo.tdxRoot;
        else if (name == u"--name")
            target = &r.options.importTo.name;
        else if (backups) {
            // a number, parsed below
        }
        else if (recordOption) {
            // parsed below
        }
        else if (a.startsWith(u'-'))
            return Fail(topic, CliText::tr("unknown option: %1").arg(a));
        else
            return Fail(topic, CliText::tr("unexpected argument: %1 (the rule file goes after --rule)").arg(a));
        if (const QString error = TakeValue(args, i, named); !error.isEmpty())
            return Fail(topic, error);
        if (recordOption) {
            if (const QString error = SetRecordOption(name, value, r.options.records); !error.isEmpty())
                return Fail(topic, error);
            continue;
        }
        if (backups) {
            bool ok = false;
            r.options.importTo.backups = value.toInt(&ok);
            if (!ok || r.options.importTo.backups < 0)
                return Fail(topic, CliText::tr("option --backups needs a whole number of at least 0: %1").arg(value));
            continue;
        }
        *target = value;
    }
    if (r.options.ruleFile.isEmpty())
        return Fail(topic, CliText::tr("missing --rule FILE.qov"));
    const CollectImport &to = r.options.importTo;
    if (!to.dzhRoot.isEmpty() && !to.tdxRoot.isEmpty())
        return Fail(topic, CliText::tr("--import-dzh and --import-tdx cannot go together"));
    const bool importing = !to.dzhRoot.isEmpty() || !to.tdxRoot.isEmpty();
    if (importing && (r.options.printSource || !r.options.records.outFile.isEmpty()))
        return Fail(topic, CliText::tr("--import-dzh and --import-tdx take neither --source nor --out"));
    if (!importing && (!to.name.isEmpty() || to.backups >= 0))
        return Fail(topic, CliText::tr("--name and --backups go with --import-dzh or --import-tdx"));
    if (!importing && (to.quiet || to.json))
        return Fail(topic, CliText::tr("--quiet and --json go with --import-dzh or --import-tdx"));
    return r;
}

}  // namespace

ParseResult ParseArguments(const QStringList &args)
{
    if (args.isEmpty())
        return Fail(QString(), CliText::tr("missing command"));
    const QString &command = args.first();
    const QStringList rest = args.mid(1);
    if (IsHelp(command) || command == u"help") {
        ParseResult r;
        r.options.command = Command::Help;
        if (!rest.isEmpty() && (rest.first() == u"import" || rest.first() == u"dump" || rest.first() == u"collect"))
            r.options.helpTopic = rest.first();
        else if (!rest.isEmpty())
            return Fail(QString(), QStringLiteral("no help topic %1 (topics: import, dump, collect, tdx, undo, export)")
                                       .arg(rest.first()));
        return r;
    }
    if (command == u"import")
        return ParseImport(rest);
    if (command == u"dump")
        return ParseDump(rest);
    if (command == u"collect")
        return ParseCollect(rest);
    return Fail(QString(), CliText::tr("unknown command: %1").arg(command));
}

QString UsageText(const QString &topic)
{
    const QString import = CliText::tr(
        "usage: lumenra-cli import --root DIR [--series FILE]... [--string FILE]... [--unrelated FILE]... [--sync]\n"
        "                         [--workers N] [--create-store]\n"
        "\n"
        "Imports tab-separated text files into the DZH custom-data store under DIR\\USERDATA\\SelfData.\n"
        "Each file is imported under its base name (the file name up to its first \".\").\n"
        "Related series go first, then string data, then unrelated series, whatever the option order.\n"
        "\n"
        "  --root DIR         the DZH installation directory\n"
        "  --series FILE      related series:   code TAB date TAB value   -> {name}\\{market}{digits}.Dat\n"
        "  --string FILE      string data:      code TAB text             -> {name}.str\n"
        "  --unrelated FILE   unrelated series: date TAB value            -> {name}.oth\n"
        "  --sync             force every store file to disk before it replaces the old one\n"
        "  --workers N        use at most N threads (default: one per core)\n"
        "  --create-store     import even when DIR holds no USERDATA folder (a new store is made there)\n"
        "\n"
        "Lines that cannot be read (a code without market letters, a value that is no number, ...) are\n"
        "skipped and named in the log. Files may be code page 936, UTF-8 or UTF-16, with CR LF, LF or CR\n"
        "line ends, tab- or comma-separated.\n"
        "The operation log goes to standard output, messages to standard error.\n"
        "Exit status: 0 every file imported, 1 some file failed, was missing or stored no record,\n"
        "2 usage error or DIR is no DZH installation.\n") +
        CliText::tr(
        "\n"
        "Run backups, output and preview (lumenra-cli help undo):\n"
        "  --backups N        keep the backups of the last N runs (0: make none; default: [备份] 保留次数\n"
        "                     of Lumenra_setup.ini beside the program, else 10)\n"
        "  --quiet            print only failure and warning lines and the summary\n"
        "  --json             standard output gets one JSON object (UTF-8, one line) per file: type \"file\",\n"
        "                     name, kind, path, outcome (imported, nothing, failed, missing), new,\n"
        "                     replaced, filesWritten, skipped, firstSkipped {line, reason, text}, log; then one\n"
        "                     for the run: type \"run\", outcome, files, failed, missing, empty, backup (the\n"
        "                     run's backup id or null), written (the store files changed), log; the\n"
        "                     log lines go to standard error\n"
        "  --dry-run          write nothing: run the import on a scratch copy of the data items it\n"
        "                     touches, print its log lines, then per data name a line \"preview NAME\n"
        "                     (kind): N file(s) created, N changed; N record(s) added, N replaced,\n"
        "                     N unchanged[, N dropped]; first date - last date\"; exit status as the import's\n"
        "When standard error is a terminal, a run that takes over two seconds shows its progress there.\n");
    const QString dump = CliText::tr(
        "usage: lumenra-cli dump FILE\n"
        "\n"
        "Prints a store file: for .Dat and .oth one line per record (seconds TAB yyyy-mm-dd hh:mm:ss TAB value),\n"
        "for .str one line per record (code TAB text).\n"
        "Exit status: 0 printed, 2 not a readable store file or usage error.\n") +
        CliText::tr("A FILE that does not exist: exit status 1.\n");
    const QString collect = CliText::tr(
        "usage: lumenra-cli collect --rule FILE.qov [--source] [--program-dir DIR]\n"
        "                           [--kind 序列|字符串] [--data-number N] [--data-name NAME] [--out FILE]\n"
        "                           [--pages FROM-TO]\n"
        "\n"
        "Runs the collection of a rule file: line 0 is the data source (a local file, or a web task\n"
        "\"【remark】address\" with its pre-collection, [页码], [预采集] and date variables; every page of\n"
        "起点页码 to 终点页码 in steps of 间隔页码, each cut and filtered, a failed page reported), lines 1 to 28\n"
        "the rule fields. Then runs the test import over the source and prints its record lines on\n"
        "standard output, one per line, in order; failure lines and messages go to standard error.\n"
        "\n"
        "  --source           print the collected source text instead (UTF-8)\n"
        "  --rule FILE.qov    the rule file\n"
        "  --program-dir DIR  the folder of the settings, odl.ini and run.log (default: the folder\n"
        "                     of this program); relative local data sources are taken in it\n") +
        RecordOptionsUsage() +
        QStringLiteral("\n\n") + CliText::tr(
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
        QStringLiteral("\n\n") + CliText::tr(
        "Exit status: 0 collected (with --source) or at least one record line built, 1 rule file\n"
        "unreadable, the fetch failed or no record line, 2 usage error.\n");
    if (topic == u"collect")
        return collect;
    if (topic == u"import")
        return import;
    if (topic == u"dump")
        return dump;
    return CliText::tr("usage: lumenra-cli COMMAND [OPTIONS]\n"
                          "\n"
                          "Commands:\n"
                          "  import   import text files into the DZH custom-data store\n"
                          "  dump     print the records of a store file (.Dat, .oth, .str)\n"
                          "  tdx      TDX (通达信) data items, signal files and user blocks (lumenra-cli tdx --help)\n"
                          "  collect  run a collection rule and print its record lines (or, with --source, the source text)\n"
                          "  help     show this text (lumenra-cli help import, lumenra-cli help dump)\n"
                          "\n") +
           CliText::tr("  undo     list the run backups and undo a run (lumenra-cli help undo)\n"
                       "  export   write a data item back as an input file (lumenra-cli help export)\n"
                       "  --version  the program's version and the Qt version it runs on\n"
                       "\n") +
           import + QStringLiteral("\n") + dump + QStringLiteral("\n") + collect;
}

}  // namespace lumenra::cli
