// lumenra-cli collect run as a child process, against a local server in this process.
#include "base/codec.h"
#include "base/ini.h"
#include "collect/rule.h"
#include "../common/clirun.h"
#include "../common/testhttpserver.h"
#include "../common/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace lumenra;
using lumenra::testing::CannedReply;
using lumenra::testing::TestHttpServer;

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs the CLI while this process keeps serving its test server.
CliRun RunCli(const QStringList &args)
{
    const lumenra::testing::CliOutput o = lumenra::testing::RunCliServing(args);
    return {o.exitCode, o.out, lumenra::testing::FromConsole(o.err)};
}

// A rule file of 29 lines: the data source and the given field lines (others empty).
QString WriteRule(const QTemporaryDir &dir, const QString &source, const std::map<int, QString> &fields,
                  const QString &name = QStringLiteral("rule"))
{
    QStringList lines(collect::kRuleFieldLines + 1);
    lines[0] = source;
    for (const auto &[n, v] : fields)
        lines[n] = v;
    const QString path = dir.filePath(QStringLiteral("plug/") + name + QStringLiteral(".qov"));
    QDir().mkpath(dir.filePath(QStringLiteral("plug")));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(codec::Encode(lines.join(QStringLiteral("\r\n"))));
    return path;
}

TEST(CliCollect, LocalDataSourceRelativeToTheProgramDir)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    QFile f(dir.filePath(QStringLiteral("data/页.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(codec::Encode(QStringLiteral("600000|浦发\r\n000001|平安\r\n")));
    f.close();
    const QString rule = WriteRule(dir, QStringLiteral("data/页.txt"), {{1, QStringLiteral("{n}")}});
    const CliRun r = RunCli({QStringLiteral("collect"), QStringLiteral("--source"), QStringLiteral("--rule"), rule,
                             QStringLiteral("--program-dir"), dir.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("600000|浦发\r\n000001|平安\r\n").toUtf8());
}

TEST(CliCollect, WebTaskWithPreCollectionAgainstALocalServer)
{
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    CannedReply pre;
    pre.body = "<i>id=77;</i>";
    server.route("/pre", pre);
    CannedReply main;
    main.body = codec::Encode(QStringLiteral("<tr>600000</tr><tr>中文</tr>"));
    server.route("/list", main);

    QTemporaryDir dir;
    const QString preAddress = server.url(QStringLiteral("/pre"));
    ASSERT_TRUE(IniWrite(dir.filePath(QStringLiteral("Lumenra_setup.ini")), collect::EscapeSectionName(preAddress),
                         QStringLiteral("Cookie"), QStringLiteral("c=1;")));
    const QString rule = WriteRule(dir, u'【' + QStringLiteral("列表") + u'】' + server.url(QStringLiteral("/list?id=[预采集]&p=[页码]")),
                                   {{12, QStringLiteral("<tr>|</tr>")},
                                    {15, preAddress},
                                    {16, QStringLiteral("id=")},
                                    {17, QStringLiteral(";")},
                                    {18, QStringLiteral("1")},
                                    {19, QStringLiteral("2")}});
    const CliRun r = RunCli({QStringLiteral("collect"), QStringLiteral("--source"), QStringLiteral("--rule=") + rule,
                             QStringLiteral("--program-dir=") + dir.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("600000中文"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].header("Cookie"), "c=1;");
    EXPECT_EQ(server.requests()[1].target, "/list?id=77&p=2");
}

TEST(CliCollect, ProblemsAndUsageErrors)
{
    QTemporaryDir dir;
    const QString refused = WriteRule(dir, QStringLiteral("【x】ftp://127.0.0.1/list"), {});
    struct Row {
        const char *what;
        QStringList args;
        int exitCode;
        QString inError;
    };
    const Row rows[] = {
        {"no such rule file", {"collect", "--source", "--rule", dir.filePath("none.qov")}, 1, "no such rule file"},
        {"refused address", {"collect", "--source", "--rule", refused, "--program-dir", dir.path()}, 1, "refused address"},
        {"missing local file", {"collect", "--source", "--rule", WriteRule(dir, "gone.txt", {}, "gone"), "--program-dir", dir.path()},
         1, "gone.txt"},
        {"no --rule", {"collect", "--source"}, 2, "--rule"},
        {"unknown option", {"collect", "--source", "--rule", refused, "--fast"}, 2, "--fast"},
        {"option without value", {"collect", "--source", "--rule"}, 2, "needs a value"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const CliRun r = RunCli(row.args);
        EXPECT_EQ(r.exitCode, row.exitCode);
        EXPECT_TRUE(r.err.contains(row.inError)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

}  // namespace
