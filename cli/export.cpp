// lumenra-cli export: a data item of the store written back as an input file.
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

// Writes one data item of the store out as an input file. RunExport reads the options, lets
// ChooseKind settle the kind, has the store build the whole output in memory, and then sends it to
// standard output or the named file. Messages, the closing summary included, go to standard error,
// so redirected output holds the exported data only. A step that fails ends the run with its exit
// status, before the summary.
ExitStatus Usage(const QString &error) { return UsageError(u"export", error, ExportUsageText()); }

void Error(const QString &text) { WriteProblem(u"export", text); }

// These words work in both directions: messages print them and ChooseKind compares --kind with
// them, so changing one changes what the option accepts.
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

// The kind named by --kind, or else the one kind that NAME has in the store.
ExitStatus ChooseKind(const QString &root, const QString &name, const QString &kindText, store::DataKind &kind)
{
    // A given --kind is only checked as a word, not against the store, and must match exactly:
    // "Series" is a usage error. The caller's kind is set only when Ok is returned.
    if (!kindText.isEmpty()) {
        for (store::DataKind k : {store::DataKind::Series, store::DataKind::String, store::DataKind::Unrelated}) {
            if (KindWord(k) == kindText) {
                kind = k;
                return ExitStatus::Ok;
            }
        }
        return Usage(CliText::tr("--kind must be series, string or unrelated: %1").arg(kindText));
    }
    // Without --kind the store decides: no kind found is a failure (1), exactly one is taken, and
    // several are a usage error (2) that lists them, such as "series, string".
    const QList<store::DataKind> kinds = store::KindsInStore(root, name);
    if (kinds.isEmpty()) {
        Error(CliText::tr("no data item %1 under %2").arg(name, DisplayPath(root)));
        return ExitStatus::Failed;
    }
    if (kinds.size() > 1) {
        QStringList words;
        for (store::DataKind k : kinds)
            words << KindWord(k);
        return Usage(CliText::tr("%1 is of several kinds (%2): choose one with --kind")
                         .arg(name, words.join(QStringLiteral(", "))));
    }
    kind = kinds.first();
    return ExitStatus::Ok;
}

}  // namespace

ExitStatus RunExport(const QStringList &args)
{
    QString root, name, kindText, out;
    bool csv = false;
    // The options write straight into the variables above; one that isn't given leaves its
    // variable empty, or false for csv, and the tests below rely on that.
    const ParsedOptions parsed =
        ParseOptions(args, {FlagOption(opt::kCsv, csv), ValueOption(opt::kRoot, root), ValueOption(opt::kName, name),
                            ValueOption(opt::kKind, kindText), ValueOption(opt::kOut, out)});
    if (parsed.help)
        return PrintUsage(ExportUsageText());
    if (!parsed.error.isEmpty())
        return Usage(parsed.error);
    if (root.isEmpty())
        return Usage(CliText::tr("missing --root DIR (the DZH installation directory)"));
    if (name.isEmpty())
        return Usage(CliText::tr("missing --name NAME (the data name)"));

    // Only a starting value: ChooseKind replaces it whenever it returns Ok, and otherwise the run
    // ends here.
    store::DataKind kind = store::DataKind::Series;
    if (const ExitStatus chosen = ChooseKind(root, name, kindText, kind); chosen != ExitStatus::Ok)
        return chosen;

    // Nothing has been written up to this point, so a failed export leaves an existing output file
    // as it was.
    const Result<store::ExportResult> r = store::ExportDataItem(root, name, kind, csv);
    if (!r.ok()) {
        WriteProblem(u"export", r.status);
        return ExitStatus::Failed;
    }
    if (out.isEmpty()) {
        WriteRaw(stdout, r.value.bytes);
        std::fflush(stdout);
    } else if (const Status st = ReplaceFileAtomically(out, r.value.bytes); !st.ok()) {
        WriteProblem(u"export", st);
        return ExitStatus::Failed;
    }
    // Skipped records are named one by one after the output is written. Each text may carry stored
    // data, so it goes out through WriteDataProblem, which keeps a line break inside it as its own
    // byte.
    for (const QString &s : r.value.skipped)
        WriteDataProblem(u"export", CliText::tr("skipped, no input line gives it back: %1").arg(s));
    // The name and the kind are filled in by one arg call, so a "%3" inside the data name is not
    // taken for a placeholder.
    WriteProblem(u"export",
                 CliText::tr("%1 line(s) of %2 (%3)").arg(r.value.lines).arg(name, KindWord(kind)) +
                     (r.value.skipped.isEmpty() ? QString()
                                                : CliText::tr(", %1 record(s) skipped").arg(r.value.skipped.size())));
    // Skipped records make the status Failed although the output was written: with 10 lines
    // exported and 2 records skipped, the file holds the 10 lines and the exit status is 1.
    return r.value.skipped.isEmpty() ? ExitStatus::Ok : ExitStatus::Failed;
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
