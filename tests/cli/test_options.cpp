// The option parser of lumenra-cli, in-process: values in both spellings, flags, lists,
// operands, help, and the usage error of the first wrong word.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace lumenra::cli;

// The options of a made-up command: --root DIR, --series FILE..., --json, --workers N.
struct Parsed {
    // ParseOptions fills root, series, json and workers through the option objects that Parse
    // binds to them, so their values can be read once the call has returned.
    QString root;
    QStringList series;
    bool json = false;
    // Starts at 0, which lies below the least accepted value of 1, so a 3 found here can only have
    // come from the command line.
    int workers = 0;
    QStringList operands;
    ParsedOptions result;
};

// Runs one parse over a fresh Parsed. takesOperands decides whether a handler for plain words is
// installed; without one, a word such as a.txt becomes an error.
Parsed Parse(const QStringList &args, bool takesOperands)
{
    Parsed p;
    Operands operands;
    // The handler holds a reference to the local p, which is enough because it is only needed
    // while ParseOptions runs, before p is returned.
    if (takesOperands)
        operands.take = [&p](const QString &word) {
            p.operands << word;
            // An empty string means the word is accepted; any other text would become the error of
            // the parse.
            return QString();
        };
    p.result = ParseOptions(args,
                            {ValueOption(opt::kRoot, p.root), ListOption(opt::kSeries, p.series),
                             FlagOption(opt::kJson, p.json), WholeNumberOption(opt::kWorkers, 1, p.workers)},
                            operands);
    return p;
}

TEST(CliOptions, ValuesFlagsAndListsInEitherSpelling)
{
    // Gives --root and --series once in each spelling. The second series value has an equals sign
    // of its own, and y=1.txt must arrive whole instead of being split there.
    const Parsed p = Parse({QStringLiteral("--root"), QStringLiteral("/a"), QStringLiteral("--series=x.txt"),
                            QStringLiteral("--json"), QStringLiteral("--series"), QStringLiteral("y=1.txt"),
                            QStringLiteral("--workers=3"), QStringLiteral("--root=/b")},
                           false);
    ASSERT_TRUE(p.result.ok()) << p.result.error.toStdString();
    EXPECT_EQ(p.root, QStringLiteral("/b"));  // the last one wins
    // A repeated list option adds to the list in command-line order, whereas a repeated single
    // value replaces the earlier one.
    EXPECT_EQ(p.series, (QStringList{QStringLiteral("x.txt"), QStringLiteral("y=1.txt")}));
    EXPECT_TRUE(p.json);
    EXPECT_EQ(p.workers, 3);
    // A value that looks like an option is still the value.
    const Parsed dashValue = Parse({QStringLiteral("--root"), QStringLiteral("--help")}, false);
    EXPECT_TRUE(dashValue.result.ok());
    EXPECT_EQ(dashValue.root, QStringLiteral("--help"));
}

TEST(CliOptions, TheFirstWrongWordIsTheError)
{
    // The error is compared as a whole text, so a change in the parser's wording has to be made in
    // these rows too.
    struct Row {
        const char *what;
        QStringList args;
        bool takesOperands;
        QString error;
    };
    // A lone dash depends on the mode: here, without a handler, it is an unknown option, while
    // HelpAndOperands accepts it as an operand. A word such as -x is refused in both modes.
    const std::vector<Row> rows = {
        {"no value at the end", {QStringLiteral("--json"), QStringLiteral("--root")}, false,
         QStringLiteral("option --root needs a value")},
        {"empty joined value", {QStringLiteral("--root=")}, false, QStringLiteral("option --root needs a non-empty value")},
        {"empty value", {QStringLiteral("--root"), QString()}, false, QStringLiteral("option --root needs a non-empty value")},
        {"unknown option", {QStringLiteral("--rot"), QStringLiteral("/a")}, false, QStringLiteral("unknown option: --rot")},
        {"a flag takes no value", {QStringLiteral("--json=1")}, false, QStringLiteral("unknown option: --json=1")},
        {"a dashed word is an option where operands are taken", {QStringLiteral("-x")}, true, QStringLiteral("unknown option: -x")},
        {"no operands taken", {QStringLiteral("a.txt")}, false, QStringLiteral("unexpected argument: a.txt")},
        {"a lone dash where no operand is taken", {QStringLiteral("-")}, false, QStringLiteral("unknown option: -")},
        {"a number below the least", {QStringLiteral("--workers"), QStringLiteral("0")}, false,
         QStringLiteral("option --workers needs a whole number of at least 1: 0")},
        {"no number", {QStringLiteral("--workers=two")}, false,
         QStringLiteral("option --workers needs a whole number of at least 1: two")},
        {"the first of two errors", {QStringLiteral("--workers=two"), QStringLiteral("--bogus")}, false,
         QStringLiteral("option --workers needs a whole number of at least 1: two")},
        {"an error before help", {QStringLiteral("--bogus"), QStringLiteral("--help")}, false,
         QStringLiteral("unknown option: --bogus")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const Parsed p = Parse(row.args, row.takesOperands);
        // Holds for the last row as well: the parse ends at --bogus, so the --help behind it is
        // never noticed.
        EXPECT_FALSE(p.result.help);
        EXPECT_EQ(p.result.error, row.error);
    }
}

TEST(CliOptions, HelpAndOperands)
{
    // Help ends the parse: what follows it is not looked at.
    for (const char *help : {"--help", "-h"}) {
        const Parsed p = Parse({QStringLiteral("--json"), QString::fromLatin1(help), QStringLiteral("--bogus")}, false);
        EXPECT_TRUE(p.result.help) << help;
        EXPECT_TRUE(p.result.error.isEmpty()) << help;
        // Help is no error, yet ok() is false, so a caller that tests only ok() must still look at
        // help before it reports a failure.
        EXPECT_FALSE(p.result.ok()) << help;
    }
    // An option between operands does not end them: b.txt after --json is still collected, and the
    // order is kept.
    const Parsed p = Parse({QStringLiteral("a.txt"), QStringLiteral("--json"), QStringLiteral("-"), QStringLiteral("b.txt")}, true);
    ASSERT_TRUE(p.result.ok()) << p.result.error.toStdString();
    EXPECT_EQ(p.operands, (QStringList{QStringLiteral("a.txt"), QStringLiteral("-"), QStringLiteral("b.txt")}));

    // A command's own refusal of operands, and an operand its handler refuses.
    QString seen;
    // With no handler and a text of its own, the refusal uses that text and puts the word in place
    // of %1.
    const ParsedOptions refused =
        ParseOptions({QStringLiteral("stray")}, {}, {{}, QStringLiteral("unexpected argument: %1 (files go after --x)")});
    EXPECT_EQ(refused.error, QStringLiteral("unexpected argument: stray (files go after --x)"));
    // The handler gets the words one by one: "one" returns an empty text and passes, "two" returns
    // the error that ends the parse.
    const ParsedOptions rejected = ParseOptions({QStringLiteral("one"), QStringLiteral("two")}, {},
                                                {[&seen](const QString &word) {
                                                     seen += word;
                                                     return word == u"two" ? QStringLiteral("no second") : QString();
                                                 },
                                                 {}});
    EXPECT_EQ(rejected.error, QStringLiteral("no second"));
    // The refused word is recorded too, because the handler appends each word before it decides.
    EXPECT_EQ(seen, QStringLiteral("onetwo"));
}

}  // namespace
