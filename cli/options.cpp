#include "cli/options.h"

namespace lumenra::cli {

namespace {

bool IsHelp(const QString &a) { return a == u"--help" || a == u"-h"; }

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
    bool haveRoot = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (IsHelp(a)) {
            ParseResult help;
            help.options.command = Command::Help;
            help.options.helpTopic = QStringLiteral("import");
            return help;
        }
        if (a == u"--sync") {
            r.options.sync = true;
            continue;
        }
        // "--name value" or "--name=value"
        QString name = a;
        QString value;
        bool haveValue = false;
        const qsizetype eq = a.indexOf(u'=');
        if (a.startsWith(u"--") && eq > 2) {
            name = a.left(eq);
            value = a.mid(eq + 1);
            haveValue = true;
        }
        QString *single = nullptr;
        QStringList *list = nullptr;
        if (name == u"--root")
            single = &r.options.root;
        else if (name == u"--series")
            list = &r.options.series;
        else if (name == u"--string")
            list = &r.options.strings;
        else if (name == u"--unrelated")
            list = &r.options.unrelated;
        else if (a.startsWith(u'-'))
            return Fail(QStringLiteral("import"), QStringLiteral("unknown option: %1").arg(a));
        else
            return Fail(QStringLiteral("import"),
                        QStringLiteral("unexpected argument: %1 (input files go after --series, --string or --unrelated)")
                            .arg(a));
        if (!haveValue) {
            if (i + 1 >= args.size())
                return Fail(QStringLiteral("import"), QStringLiteral("option %1 needs a value").arg(name));
            value = args[++i];
        }
        if (value.isEmpty())
            return Fail(QStringLiteral("import"), QStringLiteral("option %1 needs a non-empty value").arg(name));
        if (single) {
            *single = value;
            haveRoot = true;
        } else {
            list->append(value);
        }
    }
    if (!haveRoot)
        return Fail(QStringLiteral("import"), QStringLiteral("missing --root DIR (the DZH installation directory)"));
    return r;
}

ParseResult ParseDump(const QStringList &args)
{
    ParseResult r;
    r.options.command = Command::Dump;
    QStringList files;
    for (const QString &a : args) {
        if (IsHelp(a)) {
            ParseResult help;
            help.options.command = Command::Help;
            help.options.helpTopic = QStringLiteral("dump");
            return help;
        }
        if (a.startsWith(u'-') && a.size() > 1)
            return Fail(QStringLiteral("dump"), QStringLiteral("unknown option: %1").arg(a));
        files.append(a);
    }
    if (files.size() != 1)
        return Fail(QStringLiteral("dump"), files.isEmpty() ? QStringLiteral("missing FILE")
                                                            : QStringLiteral("dump takes exactly one FILE"));
    r.options.dumpFile = files.first();
    return r;
}

}  // namespace

ParseResult ParseArguments(const QStringList &args)
{
    if (args.isEmpty())
        return Fail(QString(), QStringLiteral("missing command"));
    const QString &command = args.first();
    const QStringList rest = args.mid(1);
    if (IsHelp(command) || command == u"help") {
        ParseResult r;
        r.options.command = Command::Help;
        if (!rest.isEmpty() && (rest.first() == u"import" || rest.first() == u"dump"))
            r.options.helpTopic = rest.first();
        return r;
    }
    if (command == u"import")
        return ParseImport(rest);
    if (command == u"dump")
        return ParseDump(rest);
    return Fail(QString(), QStringLiteral("unknown command: %1").arg(command));
}

QString UsageText(const QString &topic)
{
    const QString import = QStringLiteral(
        "usage: lumenra-cli import --root DIR [--series FILE]... [--string FILE]... [--unrelated FILE]... [--sync]\n"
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
        "\n"
        "The operation log goes to standard output, messages to standard error.\n"
        "Exit status: 0 every file imported, 1 some file failed or was missing, 2 usage error.\n");
    const QString dump = QStringLiteral(
        "usage: lumenra-cli dump FILE\n"
        "\n"
        "Prints a store file: for .Dat and .oth one line per record (seconds TAB yyyy-mm-dd hh:mm:ss TAB value),\n"
        "for .str one line per record (code TAB text).\n"
        "Exit status: 0 printed, 2 not a readable store file or usage error.\n");
    if (topic == u"import")
        return import;
    if (topic == u"dump")
        return dump;
    return QStringLiteral("usage: lumenra-cli COMMAND [OPTIONS]\n"
                          "\n"
                          "Commands:\n"
                          "  import   import text files into the DZH custom-data store\n"
                          "  dump     print the records of a store file (.Dat, .oth, .str)\n"
                          "  help     show this text (lumenra-cli help import, lumenra-cli help dump)\n"
                          "\n") +
           import + QStringLiteral("\n") + dump;
}

}  // namespace lumenra::cli
