// The command table of lumenra-cli as the user meets it: help, help TOPIC, --version,
// usage errors and the line ends of what it prints.
#include "fixtures.h"

#include "cli/commands.h"
#include "cli/console.h"

#include <set>

#include <utility>
#include <vector>

namespace {

using namespace lumenra::clitest;

// Every help text ends its lines as every other printed line does.
TEST_F(CliTest, HelpTextsEndTheirLinesInTheSystemsLineEnd)
{
    const QStringList helps[] = {
        {QStringLiteral("--help")},
        {QStringLiteral("import"), QStringLiteral("--help")},
        {QStringLiteral("collect"), QStringLiteral("--help")},
        {QStringLiteral("tdx"), QStringLiteral("--help")},
        {QStringLiteral("tdx"), QStringLiteral("list"), QStringLiteral("--help")},
    };
    for (const QStringList &args : helps) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliOutput r = Cli(args);
        EXPECT_EQ(r.exitCode, 0);
        ASSERT_TRUE(r.rawOut.endsWith('\n'));
        const qsizetype lineEnds = r.rawOut.count('\n');
        EXPECT_GT(lineEnds, 3);
#ifdef Q_OS_WIN
        EXPECT_EQ(r.rawOut.count("\r\n"), lineEnds);
#else
        EXPECT_EQ(r.rawOut.count('\r'), 0);
#endif
    }
}

TEST_F(CliTest, UsageErrorsExitTwo)
{
    const QString input = writeText(QStringLiteral("in/x.txt"), {QStringLiteral("SH600000\t2019-09-09\t1")});
    struct Case {
        const char *what;
        QStringList args;
    };
    const std::vector<Case> cases = {
        {"no command", {}},
        {"unknown command", {QStringLiteral("exprot")}},
        {"import without root", {QStringLiteral("import"), QStringLiteral("--series"), input}},
        {"root without value", {QStringLiteral("import"), QStringLiteral("--series"), input, QStringLiteral("--root")}},
        {"series without value", {QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series")}},
        {"empty root", {QStringLiteral("import"), QStringLiteral("--root="), QStringLiteral("--series"), input}},
        {"unknown option",
         {QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--serie"), input}},
        {"stray argument", {QStringLiteral("import"), QStringLiteral("--root"), root_, input}},
        {"no worker", {QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--workers"),
                       QStringLiteral("0"), QStringLiteral("--series"), input}},
        {"workers not a number", {QStringLiteral("import"), QStringLiteral("--root"), root_,
                                  QStringLiteral("--workers=two"), QStringLiteral("--series"), input}},
        {"dump without file", {QStringLiteral("dump")}},
        {"dump with two files", {QStringLiteral("dump"), QStringLiteral("a.Dat"), QStringLiteral("b.Dat")}},
        {"dump unknown option", {QStringLiteral("dump"), QStringLiteral("--all"), QStringLiteral("a.Dat")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CliOutput r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage: lumenra-cli"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_FALSE(QDir(selfData_).exists()) << "a usage error must not touch the store";
}

TEST_F(CliTest, HelpExitsZero)
{
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{QStringLiteral("--help")}, QStringLiteral("Commands:")},
        {{QStringLiteral("-h")}, QStringLiteral("Commands:")},
        {{QStringLiteral("help"), QStringLiteral("dump")}, QStringLiteral("usage: lumenra-cli dump")},
        {{QStringLiteral("import"), QStringLiteral("--help")}, QStringLiteral("usage: lumenra-cli import")},
        {{QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("-h")},
         QStringLiteral("usage: lumenra-cli import")},
        {{QStringLiteral("dump"), QStringLiteral("-h")}, QStringLiteral("usage: lumenra-cli dump")},
    };
    for (const auto &[args, text] : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliOutput r = Cli(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out.contains(text)) << r.out.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("usage"))) << r.err.toStdString();
    }
    EXPECT_FALSE(QDir(selfData_).exists());
}

// Every line printed ends in exactly the platform's line end, on standard output and
// standard error alike; a line break stored inside a text is printed as its own byte.
TEST_F(CliTest, PrintedLinesEndInThePlatformLineEnd)
{
    writeSamples();
    const QByteArray eol = kCliLineEnd.toLatin1();
    // A lone LF or CR not followed or preceded by the other half of CR LF.
    auto strayBreaks = [](const QByteArray &bytes) {
        int stray = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
#ifdef Q_OS_WIN
            if ((bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ||
                (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
                ++stray;
#else
            if (bytes[i] == '\r')
                ++stray;
#endif
        }
        return stray;
    };
    struct Case {
        const char *what;
        QStringList args;
    };
    const std::vector<Case> cases = {
        {"import log", {QStringLiteral("import"), QStringLiteral("--root"), root_, QStringLiteral("--series"), series_}},
        {"help", {QStringLiteral("--help")}},
        {"usage error", {QStringLiteral("import"), QStringLiteral("--series")}},
        {"nothing to update", {QStringLiteral("import"), QStringLiteral("--root"), root_}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CliOutput r = Cli(c.args);
        const QByteArray printed = r.rawOut.isEmpty() ? r.rawErr : r.rawOut;
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_TRUE(printed.endsWith(eol)) << printed.right(8).toHex().toStdString();
        EXPECT_EQ(strayBreaks(r.rawOut), 0) << r.rawOut.toStdString();
        EXPECT_EQ(strayBreaks(r.rawErr), 0) << r.rawErr.toStdString();
    }

    const QByteArray records = StringRecordBytes(QStringLiteral("SH600000"), QStringLiteral("浦发\n银行")) +
                               StringRecordBytes(QStringLiteral("SZ000001"), QStringLiteral("平安\r银行"));
    const CliOutput dump = Cli({QStringLiteral("dump"), writeBytes(QStringLiteral("换行.str"), records)});
    EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    EXPECT_EQ(dump.out, QStringLiteral("SH600000\t浦发\n银行") + kCliLineEnd + QStringLiteral("SZ000001\t平安\r银行") + kCliLineEnd);
}

TEST_F(CliExamplesTest, VersionUnknownHelpTopicAndQuiet)
{
    CliOutput out = run({QStringLiteral("--version")});
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_TRUE(out.out.startsWith(QStringLiteral("lumenra-cli 1.")));
    EXPECT_TRUE(out.out.contains(QStringLiteral("(Qt ") + QString::fromLatin1(qVersion()) + u')'))
        << out.out.toStdString();

    out = run({QStringLiteral("help"), QStringLiteral("imprt")});
    EXPECT_EQ(out.exitCode, 2);
    EXPECT_TRUE(out.err.contains(QStringLiteral("no help topic imprt"))) << out.err.toStdString();
    for (const char *topic : {"import", "dump", "collect", "tdx", "undo", "export"})
        EXPECT_EQ(run({QStringLiteral("help"), QString::fromLatin1(topic)}).exitCode, 0) << topic;

    // --quiet: the failure line of the missing file and the summary, nothing of the
    // file that went well.
    const QString root = dir + QStringLiteral("/dzh");
    out = run({QStringLiteral("import"), QStringLiteral("--quiet"), QStringLiteral("--root"), root, QStringLiteral("--series"),
               dir + QStringLiteral("/examples/市盈率.txt"), QStringLiteral("--series"), dir + QStringLiteral("/none.txt")});
    EXPECT_EQ(out.exitCode, 1);
    const QStringList lines = out.out.trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 2) << out.out.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" 文件不存在 "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" 所有文件导入完成，导入2个文件"))) << lines[1].toStdString();
    EXPECT_EQ(FilesBelow(root + QStringLiteral("/USERDATA/SelfData")).size(), 4u);
    EXPECT_TRUE(out.err.isEmpty()) << out.err.toStdString();  // no progress line off a terminal
}

// Every name and alias of the table starts its own command, and none twice.
TEST(CliCommands, EveryWordStartsOneCommand)
{
    std::set<QString> words;
    for (const lumenra::cli::Command &c : lumenra::cli::Commands()) {
        ASSERT_TRUE(c.summary && c.run) << c.name.toString().toStdString();
        std::vector<QStringView> all = c.aliases;
        all.push_back(c.name);
        for (QStringView word : all) {
            EXPECT_TRUE(words.insert(word.toString()).second) << word.toString().toStdString();
            EXPECT_EQ(lumenra::cli::FindCommand(word), &c) << word.toString().toStdString();
        }
    }
    EXPECT_EQ(lumenra::cli::FindCommand(u"frob"), nullptr);
}

// "help TOPIC" and "TOPIC --help" print the same usage text, the table's, for every
// command with a topic; the overview names every command, and an unknown topic or
// command names the table's topics and commands.
TEST(CliCommands, HelpComesFromTheTable)
{
    QStringList topics;
    const CliOutput overview = lumenra::testing::RunCli({QStringLiteral("help")});
    ASSERT_EQ(overview.exitCode, 0);
    EXPECT_EQ(overview.rawOut, lumenra::cli::ConsoleLines(lumenra::cli::OverviewText()));
    for (const lumenra::cli::Command &c : lumenra::cli::Commands()) {
        const QString name = c.name.toString();
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(overview.lines().contains(QStringLiteral("  ") + name + QString(std::max<qsizetype>(9 - name.size(), 2), u' ') +
                                              c.summary()))
            << overview.out.toStdString();
        if (!c.usage)
            continue;
        topics << name;
        const QString usage = c.usage();
        EXPECT_TRUE(usage.startsWith(QStringLiteral("usage: lumenra-cli ") + name)) << usage.toStdString();
        EXPECT_EQ(overview.out.contains(Eol(usage)), c.usageInOverview);
        const CliOutput topic = lumenra::testing::RunCli({QStringLiteral("help"), name});
        const CliOutput own = lumenra::testing::RunCli({name, QStringLiteral("--help")});
        EXPECT_EQ(topic.exitCode, 0);
        EXPECT_EQ(own.exitCode, 0);
        EXPECT_EQ(topic.out, Eol(usage));
        EXPECT_EQ(own.rawOut, topic.rawOut);
        EXPECT_TRUE(topic.err.isEmpty()) << topic.err.toStdString();
    }
    const CliOutput noTopic = lumenra::testing::RunCli({QStringLiteral("help"), QStringLiteral("version")});
    EXPECT_EQ(noTopic.exitCode, 2);
    EXPECT_TRUE(noTopic.err.startsWith(QStringLiteral("lumenra-cli: no help topic version (topics: ") +
                                       topics.join(QStringLiteral(", ")) + u')'))
        << noTopic.err.toStdString();
    const CliOutput unknown = lumenra::testing::RunCli({QStringLiteral("frob"), QStringLiteral("--help")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, Eol(QStringLiteral("lumenra-cli: unknown command: frob\n") + lumenra::cli::OverviewText() + u'\n'));
    EXPECT_TRUE(unknown.out.isEmpty());
}

}  // namespace
