// The table of lumenra-cli's commands and the dispatch from the command word to them.
#include "cli/commands.h"

#include "cli/clitext.h"
#include "cli/collect.h"
#include "cli/console.h"
#include "cli/dump.h"
#include "cli/export.h"
#include "cli/import.h"
#include "cli/options.h"
#include "cli/tdx.h"
#include "cli/undo.h"

#include <QCoreApplication>

#include <algorithm>

namespace lumenra::cli {

namespace {

// Turns the first argument word into a call of that command's handler, by way of one static table.
// RunCommandLine finds the row with FindCommand and passes on the remaining arguments; the
// handler's exit status goes back unchanged. The overview and the topic list are built from the
// same rows, so a new row shows up in both. RunHelp is itself a row of the table and searches that
// table when it runs.
ExitStatus RunHelp(const QStringList &args);

ExitStatus RunVersion(const QStringList &)
{
    WriteLine(
        stdout,
        QStringLiteral("lumenra-cli %1 (Qt %2)").arg(QStringLiteral(LUMENRA_VERSION), QString::fromLatin1(qVersion())));
    return ExitStatus::Ok;
}

// The names of the commands that have a help topic, in table order.
QString TopicNames()
{
    // Rows with a null usage are left out, so the list reads "import, dump, tdx, collect, undo,
    // export".
    QStringList names;
    for (const Command &c : Commands())
        if (c.usage)
            names << c.name.toString();
    return names.join(QStringLiteral(", "));
}

ExitStatus RunHelp(const QStringList &args)
{
    if (args.isEmpty())
        return PrintUsage(OverviewText());
    const Command *topic = FindCommand(args.first());
    // An unknown word and a command without a usage text end in the same error, so "help version"
    // is a usage error too. The null test on topic has to come first.
    if (!topic || !topic->usage)
        return UsageError({}, CliText::tr("no help topic %1 (topics: %2)").arg(args.first(), TopicNames()),
                          OverviewText());
    return PrintUsage(topic->usage());
}

}  // namespace

const std::vector<Command> &Commands()
{
    // Built on the first call and kept until the program ends, so the pointers FindCommand returns
    // stay valid. The rows fill Command by position: the two closing flags are startsGroup, then
    // usageInOverview, and swapping them would still compile. Summaries are functions, so their
    // texts are looked up at each use, not when the table is built.
    static const std::vector<Command> commands = {
        {u"import",
         {},
         [] { return CliText::tr("import text files into the DZH custom-data store"); },
         ImportUsageText,
         RunImport,
         false,
         true},
        {u"dump",
         {},
         [] { return CliText::tr("print the records of a store file (.Dat, .oth, .str)"); },
         DumpUsageText,
         RunDump,
         false,
         true},
        {u"tdx",
         {},
         [] { return CliText::tr("TDX (通达信) data items, signal files and user blocks (lumenra-cli tdx --help)"); },
         TdxUsageText,
         RunTdx,
         false,
         false},
        {u"collect",
         {},
         [] {
             return CliText::tr(
                 "run a collection rule and print its record lines (or, with --source, the source text)");
         },
         CollectUsageText,
         RunCollect,
         false,
         true},
        {u"help",
         {opt::kHelp, opt::kHelpShort},
         [] { return CliText::tr("show this text (lumenra-cli help import, lumenra-cli help dump)"); },
         nullptr,
         RunHelp,
         false,
         false},
        {u"undo",
         {},
         [] { return CliText::tr("list the run backups and undo a run (lumenra-cli help undo)"); },
         UndoUsageText,
         RunUndo,
         true,
         false},
        {u"export",
         {},
         [] { return CliText::tr("write a data item back as an input file (lumenra-cli help export)"); },
         ExportUsageText,
         RunExport,
         false,
         false},
        {opt::kVersion,
         {u"version"},
         [] { return CliText::tr("the program's version and the Qt version it runs on"); },
         nullptr,
         RunVersion,
         false,
         false},
    };
    return commands;
}

const Command *FindCommand(QStringView word)
{
    for (const Command &c : Commands()) {
        // Names and aliases are compared exactly, case included; if two rows shared a word, the
        // earlier one would win.
        if (c.name == word)
            return &c;
        for (QStringView alias : c.aliases)
            if (alias == word)
                return &c;
    }
    return nullptr;
}

QString OverviewText()
{
    QString text = CliText::tr("usage: lumenra-cli COMMAND [OPTIONS]\n"
                               "\n"
                               "Commands:\n");
    QStringList usages;
    for (const Command &c : Commands()) {
        // Names of up to seven letters share a summary column: "tdx" is followed by six blanks,
        // "collect" by two.
        if (c.startsGroup)
            text += u'\n';
        // The summaries line up after the names; a long name keeps two blanks.
        text += QStringLiteral("  ") + c.name.toString() + QString(std::max<qsizetype>(9 - c.name.size(), 2), u' ') +
                c.summary() + u'\n';
        // usage is called here without a null test, so a row that sets usageInOverview must also
        // have a usage text.
        if (c.usageInOverview)
            usages << c.usage();
    }
    return text + u'\n' + usages.join(u'\n');
}

ExitStatus RunCommandLine(const QStringList &args)
{
    if (args.isEmpty())
        return UsageError({}, CliText::tr("missing command"), OverviewText());
    const Command *command = FindCommand(args.first());
    if (!command)
        return UsageError({}, CliText::tr("unknown command: %1").arg(args.first()), OverviewText());
    // The handler never sees the word it was started by, so "help dump" reaches RunHelp as the
    // single argument "dump".
    return command->run(args.mid(1));
}

}  // namespace lumenra::cli
