// lumenra-cli collect --import-dzh / --import-tdx, run as a child process against rule
// files with a local source and a local HTTP server in this process: the store gets what
// an import of the same lines as a text file gives.
#include "base/codec.h"
#include "collect/rule.h"
#include "../common/clirun.h"
#include "../common/testhttpserver.h"
#include "../common/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace lumenra;
using lumenra::testing::CannedReply;
using lumenra::testing::CliOutput;
using lumenra::testing::FilesBelow;
using lumenra::testing::ReadBytes;
using lumenra::testing::TestHttpServer;
using lumenra::testing::WriteGbk;

// Standard output of --json: one JSON object per line.
std::vector<QJsonObject> JsonLines(const QByteArray &out)
{
    std::vector<QJsonObject> objects;
    for (const QByteArray &line : out.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(doc.isObject()) << line.toStdString();
        objects.push_back(doc.object());
    }
    return objects;
}

QStringList Types(const std::vector<QJsonObject> &objects)
{
    QStringList types;
    for (const QJsonObject &o : objects)
        types << o[QStringLiteral("type")].toString();
    return types;
}


const std::map<int, QString> kFields = {
    {1, QStringLiteral("{n}")}, {2, QStringLiteral("|")}, {3, QStringLiteral("0")}, {4, QStringLiteral("1")},
    {6, QStringLiteral("2")}};

class CollectImportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString &name) const { return dir_.filePath(name); }
    QString rule(const QString &source, const std::map<int, QString> &fields)
    {
        QStringList lines(collect::kRuleFieldLines + 1);
        lines[0] = source;
        for (const auto &[n, v] : fields)
            lines[n] = v;
        const QString p = path(QStringLiteral("rule.qov"));
        WriteGbk(p, lines.join(QStringLiteral("\r\n")));
        return p;
    }
    CliOutput collect(QStringList args)
    {
        args.prepend(QStringLiteral("collect"));
        args << QStringLiteral("--program-dir") << dir_.path();
        return lumenra::testing::RunCli(args, lumenra::testing::Serving());
    }
    CliOutput import(QStringList args)
    {
        args.prepend(QStringLiteral("import"));
        return lumenra::testing::RunCli(args, lumenra::testing::Serving());
    }

    QTemporaryDir dir_;
};

TEST_F(CollectImportTest, SeriesAndStringLinesGoIntoTheDzhStoreAsAnImportPutsThem)
{
    WriteGbk(path(QStringLiteral("页.txt")), QStringLiteral("代码|日期|数值|消息\r\n600000|2019-09-09|12.5|利好\r\n"
                                                        "sz000001|20190910|1,234|平\r\n"));
    std::map<int, QString> fields = kFields;
    const QString file = rule(QStringLiteral("页.txt"), fields);

    // Series lines 600000|20190909,12.5| and 000001|20190910,1234| under --name.
    const QString root = path(QStringLiteral("dzh"));
    QDir().mkpath(root + QStringLiteral("/USERDATA"));
    CliOutput r = collect({QStringLiteral("--rule"), file, QStringLiteral("--import-dzh"), root, QStringLiteral("--name"),
                           QStringLiteral("采集")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("导入成功【序列】数据名：采集"))) << r.out.toStdString();
    WriteGbk(path(QStringLiteral("采集.txt")), QStringLiteral("SH600000\t2019-09-09\t12.5\r\nSZ000001\t2019-09-10\t1234\r\n"));
    const QString expected = path(QStringLiteral("expected"));
    QDir().mkpath(expected + QStringLiteral("/USERDATA"));
    ASSERT_EQ(import({QStringLiteral("--root"), expected, QStringLiteral("--series"), path(QStringLiteral("采集.txt"))}).exitCode, 0);
    const auto store = FilesBelow(root + QStringLiteral("/USERDATA/SelfData"));
    EXPECT_EQ(store.size(), 2u);
    EXPECT_EQ(store, FilesBelow(expected + QStringLiteral("/USERDATA/SelfData")));
    EXPECT_TRUE(QDir(root + QStringLiteral("/USERDATA/LumenraBackup")).exists());  // a run like any import

    // String lines, named by --data-name: code -> the time and string field.
    fields[5] = QStringLiteral("3");
    rule(QStringLiteral("页.txt"), fields);
    r = collect({QStringLiteral("--rule"), file, QStringLiteral("--kind"), QStringLiteral("字符串"), QStringLiteral("--data-name"),
                 QStringLiteral("消息面"), QStringLiteral("--import-dzh"), root});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    WriteGbk(path(QStringLiteral("消息面.txt")), QStringLiteral("SH600000\t20190909利好\r\nSZ000001\t20190910平\r\n"));
    ASSERT_EQ(import({QStringLiteral("--root"), expected, QStringLiteral("--string"), path(QStringLiteral("消息面.txt"))}).exitCode, 0);
    EXPECT_EQ(ReadBytes(root + QStringLiteral("/USERDATA/SelfData/消息面.str")),
              ReadBytes(expected + QStringLiteral("/USERDATA/SelfData/消息面.str")));
}

TEST_F(CollectImportTest, AWebTaskGoesIntoTdxSignalFiles)
{
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    CannedReply page;
    page.headers = {{"Content-Type", "text/html; charset=gb2312"}};
    page.body = codec::Encode(QStringLiteral("<table>\r\n<tr>600000|浦发|20190909|10.5</tr>\r\n"
                                             "<tr>300322|x|20190910|-2</tr>\r\n</table>"));
    server.route("/list", page);
    const std::map<int, QString> fields = {{1, QStringLiteral("{n}")},      {2, QStringLiteral("|")},
                                           {3, QStringLiteral("0")},        {4, QStringLiteral("2")},
                                           {6, QStringLiteral("3")},        {7, QStringLiteral("<table>")},
                                           {8, QStringLiteral("</table>")}, {12, QStringLiteral("<tr>|</tr>")}};
    const QString file = rule(QStringLiteral("【测试】") + server.url(QStringLiteral("/list")), fields);
    const QString root = path(QStringLiteral("tdx"));
    QDir().mkpath(root + QStringLiteral("/T0002/signals"));
    const CliOutput r = collect({QStringLiteral("--rule"), file, QStringLiteral("--import-tdx"), root, QStringLiteral("--data-number"),
                                 QStringLiteral("7"), QStringLiteral("--name"), QStringLiteral("网")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(server.requests().size(), 1);
    // int32 yyyymmdd + float32 per record.
    EXPECT_EQ(ReadBytes(root + QStringLiteral("/T0002/signals/signals_user_7/1_600000.dat")),
              QByteArray::fromHex("bd16340100002841"));
    EXPECT_EQ(ReadBytes(root + QStringLiteral("/T0002/signals/signals_user_7/0_300322.dat")),
              QByteArray::fromHex("be163401000000c0"));
}

TEST_F(CollectImportTest, ARuleWithoutRecordLinesIsAFailureThatWritesNothing)
{
    WriteGbk(path(QStringLiteral("空.txt")), QStringLiteral("no list separator here\r\n"));
    const QString file = rule(QStringLiteral("空.txt"), kFields);
    const QString root = path(QStringLiteral("dzh"));
    const struct {
        QStringList args;
        int exit;
    } rows[] = {
        {{QStringLiteral("--rule"), file, QStringLiteral("--import-dzh"), root, QStringLiteral("--name"), QStringLiteral("空")}, 1},
        {{QStringLiteral("--rule"), file, QStringLiteral("--import-tdx"), root}, 1},
        {{QStringLiteral("--rule"), file, QStringLiteral("--import-dzh"), root, QStringLiteral("--import-tdx"), root}, 2},
        {{QStringLiteral("--rule"), file, QStringLiteral("--import-dzh"), path(QStringLiteral("nodzh")), QStringLiteral("--name"),
          QStringLiteral("空")}, 1},  // no record line: that is found first
        {{QStringLiteral("--rule"), file, QStringLiteral("--name"), QStringLiteral("x")}, 2},
    };
    for (const auto &row : rows) {
        const CliOutput r = collect(row.args);
        EXPECT_EQ(r.exitCode, row.exit) << row.args.join(u' ').toStdString() << r.err.toStdString();
    }
    EXPECT_FALSE(QDir(root).exists());
}

// --json of collect --import-dzh / --import-tdx, tdx import and undo: an object per file
// and one for the run on standard output, the text lines on standard error; --quiet
// leaves only failure and warning lines and the summary.
TEST_F(CollectImportTest, JsonAndQuietOfCollectTdxImportAndUndo)
{
    WriteGbk(path(QStringLiteral("页.txt")), QStringLiteral("代码|日期|数值|消息\r\n600000|2019-09-09|12.5|利好\r\n"
                                                        "sz000001|20190910|1,234|平\r\n"));
    const QString file = rule(QStringLiteral("页.txt"), kFields);
    const QString dzh = path(QStringLiteral("dzh"));
    QDir().mkpath(dzh + QStringLiteral("/USERDATA"));
    const QString tdx = path(QStringLiteral("tdx"));
    QDir().mkpath(tdx + QStringLiteral("/T0002/signals"));

    CliOutput r = collect({QStringLiteral("--rule"), file, QStringLiteral("--import-dzh"), dzh, QStringLiteral("--name"),
                           QStringLiteral("采集"), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::vector<QJsonObject> objects = JsonLines(r.rawOut);
    ASSERT_EQ(Types(objects), (QStringList{QStringLiteral("file"), QStringLiteral("run")})) << r.out.toStdString();
    EXPECT_EQ(objects[0][QStringLiteral("name")].toString(), QStringLiteral("采集"));
    EXPECT_EQ(objects[0][QStringLiteral("outcome")].toString(), QStringLiteral("imported"));
    EXPECT_EQ(objects[0][QStringLiteral("new")].toInt(), 2);
    EXPECT_EQ(objects[0][QStringLiteral("filesWritten")].toInt(), 2);
    const QString backup = objects[1][QStringLiteral("backup")].toString();
    EXPECT_FALSE(backup.isEmpty());
    EXPECT_EQ(objects[1][QStringLiteral("written")].toArray().size(), 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("导入成功【序列】数据名：采集"))) << r.err.toStdString();

    // tdx import of two files, one of them missing, and collect --import-tdx.
    WriteGbk(path(QStringLiteral("网.txt")), QStringLiteral("SH600000\t2019-09-09\t10.5\r\n"));
    r = lumenra::testing::RunCli({QStringLiteral("tdx"), QStringLiteral("import"), QStringLiteral("--root"), tdx,
                                         QStringLiteral("--number"), QStringLiteral("7"), QStringLiteral("--json"),
                                         path(QStringLiteral("网.txt")), path(QStringLiteral("无.txt"))}, lumenra::testing::Serving());
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    objects = JsonLines(r.rawOut);
    ASSERT_EQ(Types(objects), (QStringList{QStringLiteral("file"), QStringLiteral("file"), QStringLiteral("run")}))
        << r.out.toStdString();
    EXPECT_EQ(objects[0][QStringLiteral("outcome")].toString(), QStringLiteral("imported"));
    EXPECT_EQ(objects[0][QStringLiteral("new")].toInt(), 1);
    EXPECT_EQ(objects[1][QStringLiteral("outcome")].toString(), QStringLiteral("missing"));
    EXPECT_EQ(objects[2][QStringLiteral("files")].toInt(), 2);
    EXPECT_EQ(objects[2][QStringLiteral("missing")].toInt(), 1);
    EXPECT_EQ(objects[2][QStringLiteral("written")].toArray().size(), 1);

    r = collect({QStringLiteral("--rule"), file, QStringLiteral("--import-tdx"), tdx, QStringLiteral("--data-number"),
                 QStringLiteral("8"), QStringLiteral("--name"), QStringLiteral("网"), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    objects = JsonLines(r.rawOut);
    ASSERT_EQ(Types(objects), (QStringList{QStringLiteral("file"), QStringLiteral("run")})) << r.out.toStdString();
    EXPECT_EQ(objects[0][QStringLiteral("new")].toInt(), 2);
    EXPECT_EQ(objects[1][QStringLiteral("written")].toArray().size(), 2);

    // undo --json takes back the DZH run named in its run object.
    r = lumenra::testing::RunCli({QStringLiteral("undo"), QStringLiteral("--root"), dzh, QStringLiteral("--json")}, lumenra::testing::Serving());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    objects = JsonLines(r.rawOut);
    ASSERT_EQ(Types(objects), QStringList{QStringLiteral("undo")}) << r.out.toStdString();
    EXPECT_EQ(objects[0][QStringLiteral("outcome")].toString(), QStringLiteral("undone"));
    EXPECT_EQ(objects[0][QStringLiteral("run")].toString(), backup);
    EXPECT_EQ(objects[0][QStringLiteral("removed")].toInt(), 2);
    EXPECT_TRUE(FilesBelow(dzh + QStringLiteral("/USERDATA/SelfData")).empty());
    r = lumenra::testing::RunCli({QStringLiteral("undo"), QStringLiteral("--root"), dzh, QStringLiteral("--list"),
                                         QStringLiteral("--json")}, lumenra::testing::Serving());
    objects = JsonLines(r.rawOut);
    ASSERT_EQ(Types(objects), (QStringList{QStringLiteral("backup"), QStringLiteral("backup")})) << r.out.toStdString();
    EXPECT_EQ(objects[0][QStringLiteral("undoes")].toString(), backup);

    // --quiet: the summary without the lines of each file's start.
    r = collect({QStringLiteral("--rule"), file, QStringLiteral("--import-dzh"), dzh, QStringLiteral("--name"),
                 QStringLiteral("采集"), QStringLiteral("--quiet")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("开始导入"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("所有文件导入完成"))) << r.out.toStdString();
}

}  // namespace
