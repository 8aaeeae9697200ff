#include "cli/exitstatus.h"
#include "cli/export.h"

#include "base/atomicfile.h"
#include "base/fspath.h"
#include "cli/clitext.h"
#include "cli/console.h"
#include "cli/options.h"
#include "store/export.h"

#include <cstdio>

namespace lumenra::cli {

namespace {

int Usage(const QString &error)
{
    WriteLine(stderr, QStringLiteral("lumenra-cli export: ") + error);
    WriteLine(stderr, ExportUsageText());
    return kExitUsage;
}

void Error(const QString &text) { WriteLine(stderr, QStringLiteral("lumenra-cli export: ") + text); }

QString KindWord(store::DataKind k)
{
    switch (k) {
    case store::DataKind::Series:
        return QStringLiteral("series");
    case store::DataKind::String:
        return QStringLiteral("string");
    case store::DataKind::Unrelated:
        return QStringLiteral("unrelated");
    }
    return {};
}

}  // namespace

int RunExport(const QStringList &args)
{
    QString root, name, kindText, out;
    bool csv = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--help" || a == u"-h") {
            WriteRaw(stdout, ConsoleLines(ExportUsageText()));
            std::fflush(stdout);
            return kExitOk;
        }
        if (a == u"--csv") {
            csv = true;
            continue;
        }
        NamedArgument named = SplitNamed(a);
        QString *target = named.name == u"--root"   ? &root
                          : named.name == u"--name" ? &name
                          : named.name == u"--kind" ? &kindText
                          : named.name == u"--out"  ? &out
                                                    : nullptr;
        if (!target)
            return Usage(a.startsWith(u'-') ? CliText::tr("unknown option: %1").arg(a) : CliText::tr("unexpected argument: %1").arg(a));
        if (const QString error = TakeValue(args, i, named); !error.isEmpty())
            return Usage(error);
        *target = named.value;
    }
    if (root.isEmpty())
        return Usage(CliText::tr("missing --root DIR (the DZH installation directory)"));
    if (name.isEmpty())
        return Usage(CliText::tr("missing --name NAME (the data name)"));

    store::DataKind kind = store::DataKind::Series;
    if (kindText.isEmpty()) {
        const QList<store::DataKind> kinds = store::KindsInStore(root, name);
        if (kinds.isEmpty()) {
            Error(CliText::tr("no data item %1 under %2").arg(name, DisplayPath(root)));
            return kExitFailed;
        }
        if (kinds.size() > 1) {
            QStringList words;
            for (store::DataKind k : kinds)
                words << KindWord(k);
            return Usage(CliText::tr("%1 is of several kinds (%2): choose one with --kind").arg(name, words.join(QStringLiteral(", "))));
        }
        kind = kinds.first();
    } else if (kindText == u"series") {
        kind = store::DataKind::Series;
    } else if (kindText == u"string") {
        kind = store::DataKind::String;
    } else if (kindText == u"unrelated") {
        kind = store::DataKind::Unrelated;
    } else {
        return Usage(CliText::tr("--kind must be series, string or unrelated: %1").arg(kindText));
    }

    const Result<store::ExportResult> r = store::ExportDataItem(root, name, kind, csv);
    if (!r.ok()) {
        Error(r.status.message());
        return kExitFailed;
    }
    if (out.isEmpty()) {
        WriteRaw(stdout, r.value.bytes);
        std::fflush(stdout);
    } else if (const Status st = ReplaceFileAtomically(out, r.value.bytes); !st.ok()) {
        Error(st.message());
        return kExitFailed;
    }
    for (const QString &s : r.value.skipped)
        WriteDataLine(stderr, QStringLiteral("lumenra-cli export: ") + CliText::tr("skipped, no input line gives it back: %1").arg(s));
    WriteLine(stderr, QStringLiteral("lumenra-cli export: ") + CliText::tr("%1 line(s) of %2 (%3)").arg(r.value.lines).arg(name, KindWord(kind)) +
                          (r.value.skipped.isEmpty() ? QString() : CliText::tr(", %1 record(s) skipped").arg(r.value.skipped.size())));
    return r.value.skipped.isEmpty() ? kExitOk : kExitFailed;
}

QString ExportUsageText()
{
    return CliText::tr(
        "usage: lumenra-cli export --root DIR --name NAME [--kind series|string|unrelated] [--out FILE] [--csv]\n"
        "\n"
        "Writes the data item NAME of the DZH store under DIR back as an input file of its kind, to FILE\n"
        "or to standard output: a header line, then series \"code TAB date TAB value\" (by code, then\n"
        "date), string \"code TAB text\" or unrelated \"date TAB value\" (in the orders that make the\n"
        "import write the same files again), code page 936 with CR LF; values in their shortest exact\n"
        "form. Importing the file into an empty store gives the same store bytes.\n"
        "\n"
        "  --kind K    needed only when NAME is of more than one kind\n"
        "  --csv       comma-separated, UTF-8 with a byte-order mark (for Excel; not for import)\n"
        "\n"
        "Exit status: 0 exported, 1 no such data item, unreadable, or records skipped (named),\n"
        "2 usage error.\n");
}

}  // namespace lumenra::cli
