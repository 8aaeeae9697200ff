// Collection-run benchmark: a generated page (a table of rows, about 20 MB at 200,000
// rows) collected through the whole-content filter of three regular-expression entries,
// against the floor of three plain QRegularExpression global replaces of the same
// patterns over the same text, measured in the same run.
//
//   bench_collect [rows] [repetitions]      (default 200000 rows, 5 runs)
//
// Figures (medians over the repetitions):
//   - the local-file run (加载采集源码: read line by line, filter, markers) at the page
//     and at four times the page, to show the run is linear;
//   - the web run (加载采集: a plain GET from a server on 127.0.0.1 in this process,
//     decoding, filter) at the page and at four times the page (the body cap is raised
//     for this run only).
#include "base/codec.h"
#include "base/textfile.h"
#include "collect/run.h"
#include "../tests/common/testhttpserver.h"
#include "benchsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace lumenra;
using lumenra::bench::TimeMedian;

const QString kList = QStringLiteral("<td[^>]*>{h}[|</td>{h}]|&nbsp;");

QString Page(int rows)
{
    QString page;
    page.reserve(qsizetype(rows) * 104 + 64);
    page += QStringLiteral("<html><body><table>\r\n");
    for (int i = 0; i < rows; ++i) {
        page += QStringLiteral("<tr><td class=\"code\">%1</td><td>浦发银行%2</td><td align=right>%3.%4&nbsp;</td>"
                               "<td>2019-09-09</td></tr>\r\n")
                    .arg(600000 + i % 400000)
                    .arg(i % 97)
                    .arg(i % 1000)
                    .arg(i % 100, 2, 10, QLatin1Char('0'));
    }
    page += QStringLiteral("</table></body></html>\r\n");
    return page;
}

QString Floor(const QString &page)
{
    QString s = page;
    s.replace(QRegularExpression(QStringLiteral("<td[^>]*>"), QRegularExpression::CaseInsensitiveOption),
              QStringLiteral("["));
    s.replace(QRegularExpression(QStringLiteral("</td>"), QRegularExpression::CaseInsensitiveOption),
              QStringLiteral("]"));
    s.replace(QRegularExpression(QStringLiteral("&nbsp;"), QRegularExpression::CaseInsensitiveOption), QString());
    return s;
}

collect::CollectEnvironment Environment(const QTemporaryDir &dir)
{
    collect::CollectEnvironment env;
    env.programDir = dir.path() + u'/';
    env.settingsFile = dir.filePath(QStringLiteral("Lumenra_setup.ini"));
    env.clock = [] { return QDateTime(QDate(2019, 9, 9), QTime(10, 0), Qt::UTC); };
    env.network.deadlineMs = 120000;
    env.trace = [](const QString &) {};
    return env;
}

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "bench_collect: %s\n", what);
    std::exit(1);
}

struct Figures {
    qsizetype chars = 0;
    double run = 0, floor = 0;
    double read = 0;  // of the local run: reading and decoding the file
};

// The local-file run: the page written as a GBK text file, then 加载采集源码.
Figures MeasureLocal(int rows, int reps)
{
    QTemporaryDir dir;
    const QString page = Page(rows);
    {
        QFile f(dir.filePath(QStringLiteral("page.txt")));
        if (!f.open(QIODevice::WriteOnly))
            Fail("cannot write the page file");
        f.write(codec::Encode(page));
    }
    collect::CollectEnvironment env = Environment(dir);
    // The larger page passes the size a local source may have; the benchmark allows it.
    env.network.maxBodyBytes = std::max<qint64>(codec::Encode(page).size(), collect::kMaxResponseBytes);
    collect::CollectEngine engine(env);
    engine.state().dataSource = QStringLiteral("page.txt");
    engine.rule().filter = kList;
    engine.rule().startMarker = QStringLiteral("<table>");
    engine.rule().endMarker = QStringLiteral("</table>");

    QString floored;
    Figures f;
    f.chars = page.size();
    f.run = TimeMedian(reps, [&] { engine.loadCollectionSource(); });
    f.floor = TimeMedian(reps, [&] { floored = Floor(page); });
    f.read = TimeMedian(reps, [&] { (void)ReadTextFileCrLf(dir.filePath(QStringLiteral("page.txt"))); });
    const QString expected = floored.mid(floored.indexOf(QStringLiteral("<table>")) + 7);
    if (engine.state().currentSource != expected.left(expected.indexOf(QStringLiteral("</table>"))))
        Fail("the local run and the floor disagree");
    return f;
}

// The web run: 加载采集 of a plain GET from the in-process server.
Figures MeasureWeb(int rows, int reps)
{
    QTemporaryDir dir;
    const QString page = Page(rows);
    testing::TestHttpServer server;
    if (!server.start())
        Fail("cannot start the local server");
    testing::CannedReply reply;
    reply.body = page.toUtf8();
    server.route("/page", reply);

    collect::CollectEnvironment env = Environment(dir);
    env.network.maxBodyBytes = std::max<qint64>(reply.body.size(), collect::kMaxResponseBytes);
    collect::CollectEngine engine(env);
    engine.rule().filter = kList;
    const QString task = QStringLiteral("【bench】") + server.url(QStringLiteral("/page"));
    QString floored;
    Figures f;
    f.chars = page.size();
    f.run = TimeMedian(reps, [&] { engine.loadCollection(task, QString()); });
    f.floor = TimeMedian(reps, [&] { floored = Floor(page); });
    if (engine.state().currentSource != floored)
        Fail("the web run and the floor disagree");
    return f;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rows = 0, reps = 0;
    if (!lumenra::bench::ReadRowsAndReps(argc, argv, "bench_collect", rows, reps))
        return 2;
    const Figures one = MeasureLocal(rows, reps);
    const Figures four = MeasureLocal(rows * 4, reps);
    const Figures web = MeasureWeb(rows, reps);
    const Figures web4 = MeasureWeb(rows * 4, reps);
    std::printf("local run, page %lld chars: %.3f s (reading the file %.3f s), floor %.3f s, ratio %.2f\n",
                (long long)one.chars, one.run, one.read, one.floor, one.run / one.floor);
    std::printf("local run, page %lld chars: %.3f s (reading the file %.3f s), floor %.3f s, ratio %.2f\n",
                (long long)four.chars, four.run, four.read, four.floor, four.run / four.floor);
    std::printf("four times the page: %.2f times the run time (the floor: %.2f times)\n", four.run / one.run,
                four.floor / one.floor);
    std::printf("web run,   page %lld chars: %.3f s, floor %.3f s, ratio %.2f\n", (long long)web.chars, web.run,
                web.floor, web.run / web.floor);
    std::printf("web run,   page %lld chars: %.3f s, floor %.3f s, ratio %.2f\n", (long long)web4.chars, web4.run,
                web4.floor, web4.run / web4.floor);
    std::printf("four times the page: %.2f times the run time (the floor: %.2f times)\n", web4.run / web.run,
                web4.floor / web.floor);
    return 0;
}
