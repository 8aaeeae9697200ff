// lumenra-cli collect printing the test import's record lines, run as a child process
// against rule files with local sources and a local HTTP server in this process.
#include "base/codec.h"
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

#include <map>
#include <vector>

namespace {

using namespace lumenra;
using lumenra::testing::CannedReply;
using lumenra::testing::TestHttpServer;
using lumenra::testing::WriteGbk;

using lumenra::testing::CliOutput;

// Record lines (and the source text) are UTF-8 everywhere, compared here with LF between
// them; messages use the console's code page. The runs keep this process's test server
// answering.
CliOutput RunCollect(const QStringList &args)
{
    CliOutput r = lumenra::testing::RunCli(args, lumenra::testing::Serving());
    r.out = QString::fromUtf8(r.rawOut);
    r.out.remove(u'\r');
    return r;
}

class CliRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // A 29-line rule file: the data source and the given field lines.
    QString rule(const QString &source, const std::map<int, QString> &fields)
    {
        QStringList lines(collect::kRuleFieldLines + 1);
        lines[0] = source;
        for (const auto &[n, v] : fields)
            lines[n] = v;
        const QString path = dir_.filePath(QStringLiteral("rule.qov"));
        WriteGbk(path, lines.join(QStringLiteral("\r\n")));
        return path;
    }
    QString path(const QString &name) const { return dir_.filePath(name); }
    CliOutput run(QStringList args)
    {
        args.prepend(QStringLiteral("collect"));
        args << QStringLiteral("--program-dir") << dir_.path();
        return RunCollect(args);
    }

    QTemporaryDir dir_;
};

const std::map<int, QString> kSeriesFields = {
    {1, QStringLiteral("{n}")}, {2, QStringLiteral("|")}, {3, QStringLiteral("0")}, {4, QStringLiteral("1")},
    {6, QStringLiteral("2")}};

TEST_F(CliRecordsTest, SeriesAndStringLinesFromALocalSource)
{
    WriteGbk(path(QStringLiteral("页.txt")), QStringLiteral("代码|日期|数值|消息\r\n600000|2019-09-09|12.5|利好\r\n"
                                                        "sz000001|1567987200|1,234|平\r\n<td>600001</td>|20190909|1|x\r\n"));
    std::map<int, QString> fields = kSeriesFields;
    const QString file = rule(QStringLiteral("页.txt"), fields);

    CliOutput r = run({QStringLiteral("--rule"), file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("600000|20190909,12.5|\n000001|20190909,1234|\n"));  // 1,234 with its separator

    fields[5] = QStringLiteral("3");
    rule(QStringLiteral("页.txt"), fields);
    r = run({QStringLiteral("--rule"), file, QStringLiteral("--kind"), QStringLiteral("字符串"), QStringLiteral("--data-name"),
             QStringLiteral("消息面"), QStringLiteral("--data-number"), QStringLiteral("12")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1|600000|12|20190909利好|12.500\n0|000001|12|20190909平|1234.000\n"));

    // --source keeps printing the source text.
    r = run({QStringLiteral("--rule"), file, QStringLiteral("--source")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("代码|日期|数值|消息\n600000|")));
}

TEST_F(CliRecordsTest, StringLinesTakeTheDataNameFromTheSettings)
{
    WriteGbk(path(QStringLiteral("a.txt")), QStringLiteral("h\r\n600000|20190909|5|好\r\n"));
    std::map<int, QString> fields = kSeriesFields;
    fields[5] = QStringLiteral("3");
    const QString file = rule(QStringLiteral("a.txt"), fields);
    const QStringList args{QStringLiteral("--rule"), file, QStringLiteral("--kind"), QStringLiteral("字符串")};
    CliOutput r = run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QStringLiteral("--data-name"))) << r.err.toStdString();
    // A data number alone names no data item either.
    r = run(args + QStringList{QStringLiteral("--data-number"), QStringLiteral("5")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("--data-name"))) << r.err.toStdString();

    // The rule section that "保存设置" writes names the data item.
    WriteGbk(path(QStringLiteral("Lumenra_setup.ini")), QStringLiteral("[") + collect::EscapeSectionName(QStringLiteral("a.txt")) +
                                                              QStringLiteral("]\r\n数据号=消息\r\n数据id=21\r\n"));
    r = run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1|600000|21|20190909好|5.000\n"));

    // Without a stored id: the number in the data source's 【N】.
    QDir().mkpath(path(QStringLiteral("数据【37】")));
    WriteGbk(path(QStringLiteral("数据【37】/b.txt")), QStringLiteral("h\r\n600000|20190909|5|好\r\n"));
    rule(QStringLiteral("数据【37】/b.txt"), fields);
    r = run({QStringLiteral("--rule"), file, QStringLiteral("--kind"), QStringLiteral("字符串"), QStringLiteral("--data-name"),
             QStringLiteral("名")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("1|600000|37|20190909好|5.000\n"));
}

TEST_F(CliRecordsTest, OutFileIsCodePage936WithCrLf)
{
    WriteGbk(path(QStringLiteral("a.txt")), QStringLiteral("h\r\n600000|20190909|5\r\n000002|20190910|-1.5\r\n"));
    std::map<int, QString> fields = kSeriesFields;
    fields[5] = QStringLiteral("0");
    const QString file = rule(QStringLiteral("a.txt"), fields);
    const QString out = path(QStringLiteral("记录.txt"));
    const CliOutput r = run({QStringLiteral("--rule"), file, QStringLiteral("--kind=字符串"), QStringLiteral("--data-name=名"),
                          QStringLiteral("--out"), out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), codec::Encode(QStringLiteral("1|600000|99|20190909600000|5.000\r\n"
                                                        "0|000002|99|20190910000002|-1.500\r\n")));
}

// A run that builds no line leaves the lines an earlier run wrote.
TEST_F(CliRecordsTest, OutFileIsKeptWhenNoLineIsBuilt)
{
    const QString file = rule(QStringLiteral("gone.txt"), kSeriesFields);
    const QString out = path(QStringLiteral("记录.txt"));
    const QByteArray earlier = "600000|20190909,12.5|\r\n";
    lumenra::testing::WriteBytes(out, earlier);
    const CliOutput r = run({QStringLiteral("--rule"), file, QStringLiteral("--out"), out});
    EXPECT_EQ(r.exitCode, 1);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlier);
}

TEST_F(CliRecordsTest, FailuresAndUsage)
{
    WriteGbk(path(QStringLiteral("a.txt")), QStringLiteral("h\r\n600000|20190909|5\r\n"));
    struct Row {
        const char *what;
        std::map<int, QString> fields;
        QStringList extra;
        int exit;
        QString err;
    };
    std::map<int, QString> noCode = kSeriesFields;
    noCode.erase(3);
    std::map<int, QString> noList = kSeriesFields;
    noList.erase(1);
    std::map<int, QString> wrongList = kSeriesFields;
    wrongList[1] = QStringLiteral(";");
    const std::vector<Row> rows = {
        {"no code number", noCode, {}, 1, QStringLiteral("请设置代码序号")},
        {"no list separator", noList, {}, 1, QStringLiteral("请设置列表分隔符")},
        {"separator not in the source", wrongList, {}, 1, QStringLiteral("list separator does not occur")},
        {"bad kind", kSeriesFields, {QStringLiteral("--kind"), QStringLiteral("股票")}, 2, QStringLiteral("--kind")},
        {"bad data number", kSeriesFields, {QStringLiteral("--data-number"), QStringLiteral("x")}, 2,
         QStringLiteral("--data-number")},
        {"out without a file", kSeriesFields, {QStringLiteral("--out")}, 2, QStringLiteral("--out")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString file = rule(QStringLiteral("a.txt"), row.fields);
        QStringList args{QStringLiteral("--rule"), file};
        args += row.extra;
        // The value-less option goes last, so that the program folder does not become its value.
        CliOutput r = row.extra == QStringList{QStringLiteral("--out")}
                       ? RunCollect({QStringLiteral("collect"), QStringLiteral("--rule"), file, QStringLiteral("--out")})
                       : run(args);
        EXPECT_EQ(r.exitCode, row.exit);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(row.err)) << r.err.toStdString();
        if (row.err.startsWith(u'请')) {
            EXPECT_TRUE(r.err.contains(QStringLiteral(" 导入失败 a.txt"))) << r.err.toStdString();
        }
    }
}

TEST_F(CliRecordsTest, WebTaskFromALocalServer)
{
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    CannedReply page;
    page.headers = {{"Content-Type", "text/html; charset=gb2312"}};
    page.body = codec::Encode(QStringLiteral("<html><table>\r\n<tr>600000|浦发|20190909|10.5</tr>\r\n"
                                             "<tr>600036|招行|20190909|-2</tr>\r\n</table></html>"));
    server.route("/list", page);
    std::map<int, QString> fields = {{1, QStringLiteral("{n}")},          {2, QStringLiteral("|")},
                                     {3, QStringLiteral("0")},            {4, QStringLiteral("2")},
                                     {6, QStringLiteral("3")},            {7, QStringLiteral("<table>")},
                                     {8, QStringLiteral("</table>")},     {12, QStringLiteral("<tr>|</tr>")},
                                     {18, QStringLiteral("1")}};
    const QString file = rule(QStringLiteral("【测试】") + server.url(QStringLiteral("/list")), fields);
    const CliOutput r = run({QStringLiteral("--rule"), file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("600000|20190909,10.5|\n600036|20190909,-2|\n"));
    EXPECT_EQ(server.requests().size(), 1);
}

}  // namespace
