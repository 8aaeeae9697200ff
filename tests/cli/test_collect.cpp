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
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

using namespace lumenra;
using lumenra::testing::CannedReply;
using lumenra::testing::TestHttpServer;

using lumenra::testing::CliOutput;

// The runs keep this process's test server answering.
const lumenra::testing::CliOptions kServe = lumenra::testing::Serving();

// A rule file of 29 lines: the data source and the given field lines (others empty).
QString WriteRule(const QTemporaryDir &dir, const QString &source, const std::map<int, QString> &fields,
                  const QString &name = QStringLiteral("rule"))
{
    // Index 0 is the data source and field n goes to line n, so the keys in fields must lie
    // between 1 and kRuleFieldLines; a larger one would write past the list.
    QStringList lines(collect::kRuleFieldLines + 1);
    lines[0] = source;
    for (const auto &[n, v] : fields)
        lines[n] = v;
    // A second call with the same name in the same folder replaces the earlier rule, so rules
    // needed side by side must have different names.
    const QString path = dir.filePath(QStringLiteral("plug/") + name + QStringLiteral(".qov"));
    QDir().mkpath(dir.filePath(QStringLiteral("plug")));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is closed, and with that flushed, when f goes out of scope on return, before a
    // child process reads it.
    f.write(codec::Encode(lines.join(QStringLiteral("\r\n"))));
    return path;
}

// The rule lies in plug/ and names data/页.txt, so the file is found only if the path is taken from
// --program-dir and not from the rule's own folder.
TEST(CliCollect, LocalDataSourceRelativeToTheProgramDir)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    QFile f(dir.filePath(QStringLiteral("data/页.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(codec::Encode(QStringLiteral("600000|浦发\r\n000001|平安\r\n")));
    // f stays in scope during the run, so without this close the child could find the file still
    // empty.
    f.close();
    const QString rule = WriteRule(dir, QStringLiteral("data/页.txt"), {{1, QStringLiteral("{n}")}});
    const CliOutput r = lumenra::testing::RunCli({QStringLiteral("collect"), QStringLiteral("--source"), QStringLiteral("--rule"), rule,
                             QStringLiteral("--program-dir"), dir.path()}, kServe);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // With --source the page comes out whole, not cut into records. The file was written with
    // codec::Encode and the output is UTF-8, so the text is converted on the way; the line ends
    // stay CR LF.
    EXPECT_EQ(r.rawOut, QStringLiteral("600000|浦发\r\n000001|平安\r\n").toUtf8());
}

// The pre-collection page is fetched first, a value is cut out of it and put into the address of
// the list page, whose text is then filtered and printed.
TEST(CliCollect, WebTaskWithPreCollectionAgainstALocalServer)
{
    TestHttpServer server;
    // The server has to run before the rule is written, because the rule contains its addresses.
    ASSERT_TRUE(server.start());
    CannedReply pre;
    pre.body = "<i>id=77;</i>";
    server.route("/pre", pre);
    CannedReply main;
    main.body = codec::Encode(QStringLiteral("<tr>600000</tr><tr>中文</tr>"));
    server.route("/list", main);

    QTemporaryDir dir;
    const QString preAddress = server.url(QStringLiteral("/pre"));
    // The cookie is stored under the address it belongs to, in the ini file of the program folder.
    // It has to arrive with the pre-collection request.
    ASSERT_TRUE(IniWrite(dir.filePath(QStringLiteral("Lumenra_setup.ini")), collect::EscapeSectionName(preAddress),
                         QStringLiteral("Cookie"), QStringLiteral("c=1;")));
    // Fields 16 and 17 are the texts around the value: "id=77;" gives 77 for [预采集]. Field 12 holds
    // two filter entries separated by "|", which remove <tr> and </tr> and leave 600000中文. With 1
    // and 2 in fields 18 and 19, one page is asked for, with p=2.
    const QString rule = WriteRule(dir, u'【' + QStringLiteral("列表") + u'】' + server.url(QStringLiteral("/list?id=[预采集]&p=[页码]")),
                                   {{12, QStringLiteral("<tr>|</tr>")},
                                    {15, preAddress},
                                    {16, QStringLiteral("id=")},
                                    {17, QStringLiteral(";")},
                                    {18, QStringLiteral("1")},
                                    {19, QStringLiteral("2")}});
    // This test gives the options as --name=value, the others as two arguments; both forms have to
    // work.
    const CliOutput r = lumenra::testing::RunCli({QStringLiteral("collect"), QStringLiteral("--source"), QStringLiteral("--rule=") + rule,
                             QStringLiteral("--program-dir=") + dir.path()}, kServe);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.rawOut), QStringLiteral("600000中文"));
    // Exactly one request for the value and one for the page. Fatal, because both are indexed
    // next.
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
    // Exit 1 means the collection itself failed, exit 2 that the command line was wrong. The third
    // row's rule is called "gone" so that it doesn't overwrite the refused rule, which other rows
    // use.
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
        const CliOutput r = lumenra::testing::RunCli(row.args, kServe);
        EXPECT_EQ(r.exitCode, row.exitCode);
        EXPECT_TRUE(r.err.contains(row.inError)) << r.err.toStdString();
        // A failed run must leave standard output empty, so that a message can't be taken for
        // data.
        EXPECT_TRUE(r.rawOut.isEmpty());
    }
}

// Rules and pages made to exhaust memory or time: each run ends by itself with a
// problem line and exit 1 (before, they took minutes, gigabytes, or aborted).
TEST(CliCollect, HostileRulesEndWithAProblemLine)
{
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    CannedReply tiny;
    // Every filter entry makes the text eight times longer: 22 characters become about 5.8 million
    // after six entries and 46 million after seven, so the limit is passed at the seventh.
    tiny.body = "0123456789012345678901";  // 22 bytes
    server.route("/tiny", tiny);
    CannedReply page;
    // Replacing each x by all the text before it would build about 5 billion characters. The empty
    // pattern matches at 100001 places, and 400 characters at each make 40 million, also over the
    // limit.
    page.body = QByteArray(100000, 'x');
    server.route("/page", page);
    CannedReply line;
    // There is no digit in the line, so ".+\d" runs to the end from every start and fails: around
    // 5 billion steps for 100000 characters.
    line.body = QByteArray(100000, 'a');
    server.route("/line", line);
    CannedReply pre;
    // The value is 1 MiB long, so even one copy would be over the 65536 characters allowed for an
    // address; the rule asks for 200.
    pre.body = "<v>" + QByteArray(1024 * 1024, '7') + "</v>";
    server.route("/pre", pre);
    CannedReply rows;
    // A run of 24 a's can be divided among the groups of "(a+)+" in millions of ways, and the x at
    // the end makes each of them fail. The number makes every row's text different.
    for (int i = 0; i < 3000; ++i)
        rows.body += "600000|" + QByteArray(24, 'a') + QByteArray::number(i) + "x|1.5\r\n";
    server.route("/rows", rows);

    QTemporaryDir dir;
    // Each entry matches the whole page once and writes it eight times, so the seventh
    // passes the limit of built texts after one match, in any build's time.
    const QString multiply = QStringLiteral("[\\s\\S]+{h}$&$&$&$&$&$&$&$&");
    QStringList eight;
    for (int k = 0; k < 8; ++k)
        eight << multiply;
    QString tokens;
    for (int k = 0; k < 200; ++k)
        tokens += QStringLiteral("[预采集]");
    const auto web = [&](const char *path) { return QStringLiteral("【x】") + server.url(QString::fromLatin1(path)); };
    struct Row {
        const char *what;
        QString source;
        std::map<int, QString> fields;
        QString problem;
        // Both ways of running by default. A row names just one where the case belongs to it: the
        // final filter works on records, so it is run without --source.
        QList<bool> sourceModes = {true, false};  // --source, record lines
    };
    // The problem text names the entry that was stopped, counted from 1, so each row also checks
    // that the limit was hit at the expected place.
    const Row table[] = {
        {"filter entries that multiply the page", web("/tiny"), {{12, eight.join(u'|')}},
         QStringLiteral("过滤结果超过 32 MB，已停止：第 7 项")},
        {"the text before every match", web("/page"), {{12, QStringLiteral("x{h}$`")}},
         QStringLiteral("过滤结果超过 32 MB，已停止：第 1 项")},
        {"an empty pattern with a replacement", web("/page"), {{12, QStringLiteral("{h}") + QString(400, u'y')}},
         QStringLiteral("过滤结果超过 32 MB，已停止：第 1 项")},
        {"a quadratic pattern on one long line", web("/line"), {{12, QStringLiteral(".+\\d")}},
         QStringLiteral("过滤用时超过 10 秒，已停止：第 1 项"), {true}},
        {"a backtracking final filter on many rows", web("/rows"), {{1, QStringLiteral("{n}")}, {2, QStringLiteral("|")},
          {3, QStringLiteral("0")}, {4, QStringLiteral("1")}, {6, QStringLiteral("2")}, {13, QStringLiteral("(a+)+\\d$")}},
         QStringLiteral("过滤用时超过 10 秒，已停止：字符最终过滤 第 1 项"), {false}},
        {"the pre-collection value 200 times in the address", web("/x?") + tokens,
         {{15, server.url(QStringLiteral("/pre"))}, {16, QStringLiteral("<v>")}, {17, QStringLiteral("</v>")}},
         QStringLiteral("地址超过 65536 个字符，未发送"), {true}},
    };
    int k = 0;
    for (const Row &row : table) {
        SCOPED_TRACE(row.what);
        const QString rule = WriteRule(dir, row.source, row.fields, QStringLiteral("hostile%1").arg(k++));
        for (const bool source : row.sourceModes) {
            QStringList args{QStringLiteral("collect"), QStringLiteral("--rule"), rule, QStringLiteral("--program-dir"), dir.path()};
            if (source)
                args << QStringLiteral("--source");
            const CliOutput r = lumenra::testing::RunCli(args, kServe);
            EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(row.problem)) << r.err.toStdString();
            // Nothing may be printed before the limit is reached, not even a part of the result.
            EXPECT_TRUE(r.rawOut.isEmpty()) << r.rawOut.left(200).toStdString();
        }
    }
    // The server still holds the requests of all runs. No other path here starts with /x, so a
    // match could only be the overlong address.
    EXPECT_FALSE(std::any_of(server.requests().begin(), server.requests().end(),
                             [](const auto &req) { return req.target.startsWith("/x"); }))
        << "an address over the limit is never sent";
}

// Local sources and rule files that are no regular files are refused, never read.
TEST(CliCollect, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    QStringList refused;
#ifdef Q_OS_WIN
    // Device names and a pipe name. NUL with an extension is in the list because Windows has
    // traditionally taken it for the device as well.
    refused = {QStringLiteral("CON"), QStringLiteral("NUL.txt"), QStringLiteral("\\\\.\\pipe\\lumenra-test")};
#else
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Nobody opens the other end, so a run that opened the pipe before checking its kind would
    // hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    refused = {QStringLiteral("/dev/zero"), QStringLiteral("/dev/stdin"), fifo, dir.path()};
#endif
    for (const QString &path : refused) {
        SCOPED_TRACE(path.toStdString());
        // Each path is tried twice, first as the data source inside a rule and then as the rule
        // file. The rule named "device" is overwritten in each round.
        const QString rule = WriteRule(dir, path, {}, QStringLiteral("device"));
        const CliOutput r = lumenra::testing::RunCli({QStringLiteral("collect"), QStringLiteral("--source"), QStringLiteral("--rule"), rule,
                                 QStringLiteral("--program-dir"), dir.path()}, kServe);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("only regular files are read"))) << r.err.toStdString();
        // The rule file itself.
        const CliOutput asRule = lumenra::testing::RunCli({QStringLiteral("collect"), QStringLiteral("--source"), QStringLiteral("--rule"), path}, kServe);
        EXPECT_EQ(asRule.exitCode, 1);
        EXPECT_TRUE(asRule.err.contains(QStringLiteral("only regular files are read"))) << asRule.err.toStdString();
    }
    // A UTF-16 rule file is named as such, not taken for a file name with NULs in it.
    const QString utf16 = dir.filePath(QStringLiteral("utf16.qov"));
    QFile f(utf16);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString text = QStringLiteral("data.txt\r\n{n}\r\n|");
    // FF FE is the mark of little-endian UTF-16. The text follows as it lies in memory, two bytes
    // for each unit, hence size() * 2.
    f.write("\xFF\xFE");
    f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    f.close();
    const CliOutput r = lumenra::testing::RunCli({QStringLiteral("collect"), QStringLiteral("--source"), QStringLiteral("--rule"), utf16}, kServe);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("UTF-16"))) << r.err.toStdString();
}

#ifndef Q_OS_WIN
// --out into an existing pipe writes into it and leaves it a pipe.
TEST(CliCollect, OutIntoAPipeKeepsThePipe)
{
    QTemporaryDir dir;
    QFile data(dir.filePath(QStringLiteral("rows.txt")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("600000|2019-09-09|1.5\r\n");
    data.close();
    // Rows end at the line break and columns at "|"; fields 3, 4 and 6 pick columns 0, 1 and 2.
    // The row comes out as "600000|20190909,1.5|", with the dashes gone from the date.
    const QString rule = WriteRule(dir, QStringLiteral("rows.txt"),
                                   {{1, QStringLiteral("{n}")}, {2, QStringLiteral("|")}, {3, QStringLiteral("0")},
                                    {4, QStringLiteral("1")}, {6, QStringLiteral("2")}});
    const QString fifo = dir.filePath(QStringLiteral("out.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    // Opening a pipe waits for the other end, and RunCli keeps this thread busy until the child is
    // done, so the reader needs a thread of its own, started before the run.
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            received = in.readAll();
    });
    const CliOutput r = lumenra::testing::RunCli({QStringLiteral("collect"), QStringLiteral("--rule"), rule, QStringLiteral("--program-dir"),
                             dir.path(), QStringLiteral("--out"), fifo}, kServe);
    // received is written by the reader without a lock, so it may be looked at only after the
    // join. The reader finishes when the writing end is closed.
    reader.join();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(received, QByteArray("600000|20190909,1.5|\r\n"));
    EXPECT_FALSE(QFileInfo(fifo).isFile()) << "the pipe was replaced by a file";
    // isFile() is false for a path that is gone, too, so this second check is needed to show that
    // the pipe is still there.
    EXPECT_TRUE(QFileInfo(fifo).exists());
}
#endif

}  // namespace
