// The collection run against a local server: task loading, pre-collection, address
// substitution, cookies and their hosts, decoding choices, deadlines, the variants and
// the completion handlers.
#include "base/codec.h"
#include "base/ini.h"
#include "collect/http.h"
#include "collect/rule.h"
#include "collect/run.h"
#include "../common/testhttpserver.h"
#include "../common/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace lumenra;
using namespace lumenra::collect;
using lumenra::testing::CannedReply;
using lumenra::testing::RecordedRequest;
using lumenra::testing::ReadBytes;
using lumenra::testing::TestHttpServer;
using lumenra::testing::WriteBytes;

// The problem lines of the engine's last run, joined by "|".
QString ProblemText(const CollectEngine &engine)
{
    QStringList lines;
    for (const Status &p : engine.lastProblems())
        lines.append(ProblemLine(p));
    return lines.join(u'|');
}

CannedReply Page(const QByteArray &body, lumenra::testing::HeaderList headers = {})
{
    CannedReply r;
    r.body = body;
    r.headers = std::move(headers);
    return r;
}

class RunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.start());
        CollectEnvironment env;
        env.programDir = dir.path() + u'/';
        env.settingsFile = dir.filePath(QStringLiteral("Lumenra_setup.ini"));
        env.clock = [] { return QDateTime(QDate(2016, 11, 5), QTime(10, 0, 0), Qt::UTC); };
        env.network.deadlineMs = 3000;
        env.messages = &messages;
        env.trace = [this](const QString &line) { trace.append(line); };
        engine = std::make_unique<CollectEngine>(env);
        engine->state().dataSource.clear();
        QObject::connect(engine.get(), &CollectEngine::waitingPanelChanged,
                         [this](bool visible) { panelChanges.append(visible); });
    }

    QString task(const QString &remark, const QString &path) const
    {
        return u'【' + remark + u'】' + server.url(path);
    }

    QTemporaryDir dir;
    TestHttpServer server;
    lumenra::testing::RecordingMessages messages;
    QStringList trace;
    QList<bool> panelChanges;
    std::unique_ptr<CollectEngine> engine;
};

TEST_F(RunTest, ClickTaskLoadsEntries)
{
    WriteBytes(dir.filePath(QStringLiteral("d/【12】沪深.txt")), codec::Encode(QStringLiteral("600000|20190909|1\r\n")));
    struct Row {
        const char *what;
        QString entry;
        QString dataSource, kind, timeIndex, stringIndex, dataNumber, source;
    };
    const Row rows[] = {
        {"series file with 【12】 in its path", QStringLiteral("序列|d/【12】沪深.txt"), QStringLiteral("d/【12】沪深.txt"),
         QStringLiteral("序列"), QStringLiteral("2"), QString(), QStringLiteral("12"),
         QStringLiteral("600000|20190909|1\r\n")},
        {"string data", QStringLiteral("字符串|d/【12】沪深.txt"), QStringLiteral("d/【12】沪深.txt"),
         QStringLiteral("字符串"), QString(), QStringLiteral("2"), QStringLiteral("12"),
         QStringLiteral("600000|20190909|1\r\n")},
        {"web task is never read as a file", QStringLiteral("序列|【7】http://127.0.0.1/x"),
         QStringLiteral("【7】http://127.0.0.1/x"), QStringLiteral("序列"), QStringLiteral("2"), QString(),
         QStringLiteral("7"), QString()},
        {"missing file", QStringLiteral("序列|nope.txt"), QStringLiteral("nope.txt"), QStringLiteral("序列"),
         QStringLiteral("2"), QString(), QStringLiteral("0"), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        engine->rule().combination = QStringLiteral("[1]");
        engine->clickTask(row.entry);
        const CollectionState &s = engine->state();
        EXPECT_EQ(s.testResult, QStringLiteral("序号测试结果"));
        EXPECT_EQ(s.dataSource, row.dataSource);
        EXPECT_EQ(s.dataKind, row.kind);
        EXPECT_EQ(engine->rule().listSeparator, QStringLiteral("\r\n"));
        EXPECT_EQ(engine->rule().dataSeparator, QStringLiteral("|"));
        EXPECT_EQ(engine->rule().codeIndex, QStringLiteral("1"));
        EXPECT_EQ(engine->rule().timeIndex, row.timeIndex);
        EXPECT_EQ(engine->rule().stringIndex, row.stringIndex);
        EXPECT_EQ(engine->rule().valueIndex, QStringLiteral("3"));
        EXPECT_EQ(engine->rule().combination, QString());
        EXPECT_EQ(engine->dataItems().dataNumber, row.dataNumber);
        EXPECT_EQ(s.currentSource, row.source);
        EXPECT_EQ(s.sourceView, row.source);
        EXPECT_EQ(s.lengthCaption, QStringLiteral("上框为过滤后数据源源码 长度") + QString::number(row.source.size()));
    }

    engine->clickTask(QStringLiteral("no bar here"));
    EXPECT_EQ(engine->state().dataSource, QString());
    EXPECT_EQ(engine->state().dataKind, QString());
    EXPECT_EQ(engine->state().sourceView, QString());
}

TEST_F(RunTest, PreCollectionValuePageAndDatesGoIntoTheAddress)
{
    const QString preAddress = server.url(QStringLiteral("/pre?d=【时间2】"));
    // Longer than the 1439 bytes a settings value is otherwise cut to.
    const QString storedCookie = QStringLiteral("stored=") + QString(2000, u'c') + u';';
    ASSERT_TRUE(IniWrite(engine->environment().settingsFile, EscapeSectionName(server.url(QStringLiteral("/pre?d=20161105"))),
                         QStringLiteral("Cookie"), storedCookie));
    server.route("/pre", Page(QStringLiteral("<b>token=中AB;</b>").toUtf8()));
    server.route("/main", Page("main page"));
    RuleRecord &r = engine->rule();
    r.preAddress = preAddress;
    r.preStart = QStringLiteral("token=");
    r.preEnd = QStringLiteral(";");
    r.firstPage = QStringLiteral("3");

    // Tokens in the remark are not substituted and do not shift the address.
    engine->loadCollection(task(QStringLiteral("[预采集][页码]备注"),
                                QStringLiteral("/main?t=[预采集]&p=[页码]&d=【时间2】&y=【昨日时间5】")),
                           QString());

    ASSERT_EQ(server.requests().size(), 2);
    const RecordedRequest &pre = server.requests()[0];
    EXPECT_EQ(pre.target, "/pre?d=20161105");
    EXPECT_EQ(pre.header("Cookie"), storedCookie.toUtf8()) << "the whole stored cookie of the pre-collection address";
    const RecordedRequest &main = server.requests()[1];
    EXPECT_EQ(QUrl::fromPercentEncoding(main.target), QStringLiteral("/main?t=中AB&p=3&d=20161105&y=2016"));
    EXPECT_EQ(main.header("Cookie"), storedCookie.toUtf8()) << "the pre-collection's cookie goes to a main GET of its site";
    EXPECT_EQ(engine->state().preValue, QStringLiteral("中AB"));
    EXPECT_EQ(engine->state().currentPage, 3);
    EXPECT_EQ(engine->state().currentSource, QStringLiteral("main page"));
    EXPECT_TRUE(engine->state().preResult.startsWith(QStringLiteral("【此次采集结果为】：\r\n\r\n中AB\r\n\r\n【原始代码】：\r\n\r\n<b>")));
    EXPECT_FALSE(engine->state().waitingPanelVisible);
    EXPECT_EQ(panelChanges, (QList<bool>{true, false, true, false}));
    EXPECT_TRUE(engine->lastProblems().isEmpty());
}

TEST_F(RunTest, PageNumberOnlyGrows)
{
    server.route("/p", Page("x"));
    struct Row {
        const char *what;
        QString firstPage;
        qint32 before;
        QByteArray target;
    };
    const Row rows[] = {{"page 3", QStringLiteral("3"), 0, "/p?n=3"},
                        {"negative start fetches page 0", QStringLiteral("-1"), 0, "/p?n=0"},
                        {"halves round to even", QStringLiteral("2.5"), 0, "/p?n=2"},
                        {"never goes back", QStringLiteral("3"), 5, "/p?n=5"},
                        {"no number", QStringLiteral("abc"), 0, "/p?n=0"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        server.clearRequests();
        engine->state().currentPage = row.before;
        engine->rule().firstPage = row.firstPage;
        engine->loadCollection(task(QStringLiteral("p"), QStringLiteral("/p?n=[页码]")), QString());
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].target, row.target);
    }
}

TEST(PagePlanTest, RangesAndTheirLimits)
{
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    struct Row {
        const char *what;
        qint32 first, last, step;
        std::vector<qint32> pages;  // empty: only the size and the ends are checked
        qint64 inRange;
        size_t size;
    } rows[] = {
        {"no range: the first page alone", 3, 0, 0, {3}, 1, 1},
        {"all zero", 0, 0, 0, {0}, 1, 1},
        {"last below first", 5, 2, 1, {5}, 1, 1},
        {"step 2 ending on the last page", 1, 5, 2, {1, 3, 5}, 3, 3},
        {"step 2 ending before the last page", 1, 6, 2, {1, 3, 5}, 3, 3},
        {"step below 1 counts as 1", -2, 2, -7, {-2, -1, 0, 1, 2}, 5, 5},
        {"a step past the end", 1, kMax, kMax, {1}, 1, 1},
        {"more than a run may fetch", 1, 5000, 1, {}, 5000, 1000},
        {"the widest range", std::numeric_limits<qint32>::min(), kMax, 1, {}, qint64(1) << 32, 1000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const PagePlan plan = PlanPages(row.first, row.last, row.step);
        EXPECT_EQ(plan.inRange, row.inRange);
        ASSERT_EQ(plan.pages.size(), row.size);
        if (!row.pages.empty()) {
            EXPECT_EQ(plan.pages, row.pages);
        }
        EXPECT_EQ(plan.pages.front(), row.first);
        for (size_t i = 1; i < plan.pages.size(); ++i)
            EXPECT_GT(plan.pages[i], plan.pages[i - 1]);
    }
}

// Every page of the range is fetched and cut on its own; a page that fails is a problem
// line and the pages after it are still collected, in order.
TEST_F(RunTest, PagedRunCollectsEveryPageInOrder)
{
    server.route("/p?n=2", Page("<h>head 2</h><b>600000|20190909|2\r\n</b>foot"));
    // Page 4 never answers: its request ends at the deadline, on either request path.
    server.route("/p?n=4", [] {
        CannedReply r = Page("<b>000004|20190909|4\r\n</b>");
        r.mode = CannedReply::Mode::Stall;
        return r;
    }());
    engine->environment().network.deadlineMs = 300;
    server.route("/p?n=6", Page("<h>head 6</h><b>600006|20190909|6\r\n600007|20190909|7</b>foot"));
    server.route("/p?n=8", Page("never asked"));
    for (const bool post : {false, true}) {
        SCOPED_TRACE(post ? "referer path" : "plain GET path");
        server.clearRequests();
        RuleRecord &r = engine->rule();
        r.firstPage = QStringLiteral("2");
        r.lastPage = QStringLiteral("7");
        r.pageInterval = QStringLiteral("2");
        r.startMarker = QStringLiteral("<b>");
        r.endMarker = QStringLiteral("</b>");
        r.listSeparator = QStringLiteral("\r\n");
        r.filter = QStringLiteral("\\d{8}{h}D");
        r.referer = post ? QStringLiteral("http://127.0.0.1/r") : QString();
        engine->state().dataSource = task(QStringLiteral("p"), QStringLiteral("/p?n=[页码]"));
        engine->runDataSource();

        ASSERT_EQ(server.requests().size(), 3);
        EXPECT_EQ(server.requests()[0].target, "/p?n=2");
        EXPECT_EQ(server.requests()[1].target, "/p?n=4");
        EXPECT_EQ(server.requests()[2].target, "/p?n=6");
        EXPECT_EQ(engine->state().currentSource,
                  QStringLiteral("600000|D|2\r\n\r\n600006|D|6\r\n600007|D|7"));
        EXPECT_TRUE(engine->state().sourceIsPrepared());
        ASSERT_EQ(engine->lastProblems().size(), 1) << ProblemText(*engine).toStdString();
        EXPECT_TRUE(ProblemLine(engine->lastProblems()[0]).startsWith(QStringLiteral("page 4: ")))
            << ProblemText(*engine).toStdString();
        EXPECT_EQ(engine->state().currentPage, 2) << "the page number of the next run still starts at 起点页码";
    }

    // An address without "[页码]" is one page, whatever the range.
    server.clearRequests();
    engine->rule().referer.clear();
    engine->state().dataSource = task(QStringLiteral("p"), QStringLiteral("/p?n=2"));
    engine->runDataSource();
    EXPECT_EQ(server.requests().size(), 1);

    // The caller's range replaces the rule's.
    server.clearRequests();
    engine->environment().pages = std::pair<qint32, qint32>{6, 8};
    engine->state().dataSource = task(QStringLiteral("p"), QStringLiteral("/p?n=[页码]"));
    engine->runDataSource();
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].target, "/p?n=6");
    EXPECT_EQ(server.requests()[1].target, "/p?n=8");
}

TEST_F(RunTest, MissingPreMarkerRemovesTheToken)
{
    server.route("/pre", Page("no marker here"));
    server.route("/m", Page("ok"));
    engine->state().preValue = QStringLiteral("old");
    engine->rule().preAddress = server.url(QStringLiteral("/pre"));
    engine->rule().preStart = QStringLiteral("token=");
    engine->loadCollection(task(QStringLiteral("r"), QStringLiteral("/m?v=[预采集]")), QString());
    EXPECT_EQ(engine->state().preValue, QString());
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].target, "/m?v=");
}

TEST_F(RunTest, DecodingFollowsTheResponseUnlessTheBoxSaysGb2312)
{
    const QByteArray gbk = codec::Encode(QStringLiteral("镕中文"));
    // GBK bytes that a loose UTF-8 test takes for two-byte sequences.
    const QByteArray shortGbk = codec::Encode(QStringLiteral("来立联连两"));
    const QByteArray emoji = QStringLiteral("中文😀𠮷").toUtf8();
    server.route("/gbk", Page(gbk));
    server.route("/short", Page(shortGbk));
    server.route("/declared", Page(shortGbk, {{"Content-Type", "text/html; charset=GBK"}}));
    server.route("/meta", Page("<html><head><meta charset=\"gb2312\"></head>" + shortGbk));
    server.route("/emoji", Page(emoji));
    server.route("/declaredUtf8", Page(QByteArray("ab") + emoji, {{"Content-Type", "text/html;charset=utf-8"}}));
    struct Row {
        const char *what;
        const char *path;
        bool box;  // 不需转码 ticked: always GB2312
        QString text;
    };
    const Row rows[] = {
        {"GBK page, box clear", "/gbk", false, QStringLiteral("镕中文")},
        {"short GBK page, box clear", "/short", false, QStringLiteral("来立联连两")},
        {"charset in Content-Type", "/declared", false, QStringLiteral("来立联连两")},
        {"charset in a meta tag", "/meta", false, QStringLiteral("<html><head><meta charset=\"gb2312\"></head>来立联连两")},
        {"UTF-8 with four-byte characters", "/emoji", false, QStringLiteral("中文😀𠮷")},
        {"box ticked", "/gbk", true, QStringLiteral("镕中文")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        engine->rule().decodeGb2312 = row.box;
        engine->loadCollection(task(QStringLiteral("g"), QString::fromLatin1(row.path)), QString());
        EXPECT_EQ(engine->state().currentSource, row.text);
        // The referer path decides the same way.
        engine->rule().referer = QStringLiteral("http://127.0.0.1/");
        engine->loadCollection(task(QStringLiteral("g"), QString::fromLatin1(row.path)), QString());
        if (!row.box) {
            EXPECT_EQ(engine->state().currentSource, row.text) << "referer path";
        }
        engine->rule().referer.clear();
    }

    // The pre-collection decides by the response as well: a GBK value reaches the
    // address as the characters it is.
    server.route("/pre", Page("<v>" + codec::Encode(QStringLiteral("来立")) + "</v>", {{"Content-Type", "text/html; charset=gbk"}}));
    engine->rule().decodeGb2312 = false;
    engine->rule().preAddress = server.url(QStringLiteral("/pre"));
    engine->rule().preStart = QStringLiteral("<v>");
    engine->rule().preEnd = QStringLiteral("</v>");
    server.clearRequests();
    engine->loadCollection(task(QStringLiteral("g"), QStringLiteral("/emoji?k=[预采集]")), QString());
    EXPECT_EQ(engine->state().preValue, QStringLiteral("来立"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(QUrl::fromPercentEncoding(server.requests()[1].target), QStringLiteral("/emoji?k=来立"));
}

TEST_F(RunTest, PostTaskSendsDatedBodyAndPreCollectionCookies)
{
    server.route("/login", Page("welcome", {{"Set-Cookie", "sid=S1; path=/"}, {"Set-Cookie", "u=7"}}));
    server.route("/data", Page("data page"));
    RuleRecord &r = engine->rule();
    r.preAddress = server.url(QStringLiteral("/login"));
    r.preMethod = MethodChoice::Post;
    r.mainMethod = MethodChoice::Post;
    r.postBody = QStringLiteral("day=【时间1】&n=1");
    engine->loadCollection(task(QStringLiteral("p"), QStringLiteral("/data")), QStringLiteral("ignored=1;"));

    ASSERT_EQ(server.requests().size(), 2);
    const RecordedRequest &login = server.requests()[0];
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.header("content-length"), "0");
    EXPECT_FALSE(login.hasHeader("Cookie"));
    const RecordedRequest &data = server.requests()[1];
    EXPECT_EQ(data.method, "POST");
    EXPECT_EQ(data.body, "day=2016-11-05&n=1");
    EXPECT_EQ(data.header("Cookie"), "sid=S1;u=7;") << "same host: the pre-collection cookies go along";
    EXPECT_EQ(engine->state().preSource, QStringLiteral("welcome"));
    EXPECT_EQ(engine->state().currentSource, QStringLiteral("data page"));
    EXPECT_EQ(engine->download().strings().cookies, QString()) << "the data page set none";
}

TEST_F(RunTest, CookieIsKeptFromAnotherHost)
{
    server.route("/login", Page("ok", {{"Set-Cookie", "secret=TOPSECRET; path=/"}}));
    server.route("/elsewhere", Page("other host"));
    RuleRecord &r = engine->rule();
    r.preAddress = server.url(QStringLiteral("/login"));
    r.preMethod = MethodChoice::Post;
    r.referer = QStringLiteral("http://127.0.0.1/ref");
    engine->loadCollection(u'【' + QStringLiteral("x") + u'】' + server.urlOnHost(QStringLiteral("localhost"), QStringLiteral("/elsewhere")),
                           QString());
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests()[1].hasHeader("Cookie"));
    EXPECT_EQ(engine->state().currentSource, QStringLiteral("other host"));
    ASSERT_EQ(trace.size(), 1);
    EXPECT_TRUE(trace[0].contains(QStringLiteral("localhost")));
    EXPECT_FALSE(trace.join(u' ').contains(QStringLiteral("TOPSECRET")));
}

TEST(CookieSite, Table)
{
    struct Row {
        const char *what;
        const char *pre, *main;
        bool same;
    };
    const Row rows[] = {{"same host", "a.example.com", "a.example.com", true},
                        {"sibling subdomain", "login.example.com", "data.example.com", true},
                        {"parent domain", "www.example.com", "example.com", true},
                        {"letter case", "WWW.Example.com", "www.example.COM", true},
                        {"country second level", "www.sina.com.cn", "finance.sina.com.cn", true},
                        {"different site under com.cn", "www.sina.com.cn", "www.evil.com.cn", false},
                        {"other site", "example.com", "example.org", false},
                        {"suffix lookalike", "example.com", "badexample.com", false},
                        {"IP addresses differ", "127.0.0.1", "127.0.0.2", false},
                        {"IP and name", "127.0.0.1", "localhost", false},
                        {"empty main host", "example.com", "", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(SameCookieSite(QString::fromLatin1(row.pre), QString::fromLatin1(row.main)), row.same);
    }
}

TEST_F(RunTest, StalledRequestEndsAtTheDeadlineAndEventsKeepFlowing)
{
    CannedReply stall;
    stall.mode = CannedReply::Mode::Stall;
    server.route("/stall", stall);
    engine->environment().network.deadlineMs = 400;
    engine->rule().referer = QStringLiteral("http://127.0.0.1/r");

    bool timerRan = false;
    QTimer::singleShot(100, [&] { timerRan = true; });
    QElapsedTimer t;
    t.start();
    engine->loadCollection(task(QStringLiteral("s"), QStringLiteral("/stall")), QString());
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(timerRan) << "window events are handled while the run waits";
    EXPECT_EQ(engine->state().currentSource, QString());
    EXPECT_FALSE(engine->state().waitingPanelVisible);
    ASSERT_FALSE(engine->lastProblems().isEmpty());
    EXPECT_TRUE(ProblemText(*engine).contains(QStringLiteral("400 ms")));

    // The plain GET path has the same deadline.
    engine->rule().referer.clear();
    t.restart();
    engine->loadCollection(task(QStringLiteral("s"), QStringLiteral("/stall")), QString());
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(engine->state().currentSource, QString());
}

TEST_F(RunTest, RefusedAddressNeverShowsThePreviousPage)
{
    server.route("/first", Page("first page"));
    engine->rule().referer = QStringLiteral("http://127.0.0.1/r");
    engine->loadCollection(task(QStringLiteral("a"), QStringLiteral("/first")), QString());
    ASSERT_EQ(engine->state().currentSource, QStringLiteral("first page"));

    engine->loadCollection(QStringLiteral("【b】ftp://127.0.0.1/file"), QString());
    EXPECT_EQ(engine->state().currentSource, QString());
    EXPECT_EQ(engine->lastProblems().size(), 1);

    // A rule whose referer holds a line break sends nothing at all.
    engine->rule().referer = QStringLiteral("http://127.0.0.1/r\r\nX-Evil: 1");
    engine->loadCollection(task(QStringLiteral("a"), QStringLiteral("/first")), QString());
    EXPECT_EQ(engine->state().currentSource, QString());
    EXPECT_EQ(server.requests().size(), 1);

    // A task without "】" changes nothing.
    engine->state().currentSource = QStringLiteral("kept");
    engine->loadCollection(QStringLiteral("【no close http://127.0.0.1/x"), QString());
    EXPECT_EQ(engine->state().currentSource, QStringLiteral("kept"));
}

// A pre-collection that could not be fetched is reported like a failed main request,
// whichever its method; the main request still goes out.
TEST_F(RunTest, PreCollectionFailuresAreReported)
{
    server.route("/pre", Page("<v>7</v>"));
    server.route("/data", Page("data page"));
    struct Row {
        const char *what;
        QString preAddress;
        MethodChoice method;
        bool reported;
    };
    const Row rows[] = {
        {"GET fetched", server.url(QStringLiteral("/pre")), MethodChoice::Get, false},
        {"POST fetched", server.url(QStringLiteral("/pre")), MethodChoice::Post, false},
        {"GET to another scheme", QStringLiteral("ftp://127.0.0.1/pre"), MethodChoice::Get, true},
        {"POST to another scheme", QStringLiteral("ftp://127.0.0.1/pre"), MethodChoice::Post, true},
        {"POST, nobody listening", QStringLiteral("http://127.0.0.1:1/pre"), MethodChoice::Post, true},
        {"POST answered 404", server.url(QStringLiteral("/nothing")), MethodChoice::Post, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        RuleRecord &r = engine->rule();
        r.preAddress = row.preAddress;
        r.preMethod = row.method;
        r.referer = QStringLiteral("http://127.0.0.1/r");
        engine->loadCollection(task(QStringLiteral("p"), QStringLiteral("/data")), QString());
        EXPECT_EQ(engine->state().currentSource, QStringLiteral("data page"));
        EXPECT_EQ(engine->lastProblems().isEmpty(), !row.reported) << ProblemText(*engine).toStdString();
    }
}

// A pre-collection POST that was never sent sets no cookies: the Set-Cookie headers of
// the request before it must not travel on to the main address.
TEST_F(RunTest, RefusedPreCollectionKeepsNoEarlierCookies)
{
    server.route("/data", Page("data page", {{"Set-Cookie", "old=1; path=/"}}));
    RuleRecord &r = engine->rule();
    r.referer = QStringLiteral("http://127.0.0.1/r");
    engine->loadCollection(task(QStringLiteral("p"), QStringLiteral("/data")), QString());
    ASSERT_EQ(server.requests().size(), 1);

    r.preAddress = QStringLiteral("ftp://127.0.0.1/pre");
    r.preMethod = MethodChoice::Post;
    engine->loadCollection(task(QStringLiteral("p"), QStringLiteral("/data")), QString());
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests()[1].hasHeader("Cookie")) << server.requests()[1].header("Cookie").toStdString();
}

TEST_F(RunTest, WholeContentFilterRunsOnTheFetchedPage)
{
    server.route("/t", Page("<tr><td>600000</td><td>1.5</td></tr>"));
    engine->rule().filter = QStringLiteral("<tr>|</tr>{h}\\r\\n|<td>|</td>{h},");
    engine->loadCollection(task(QStringLiteral("t"), QStringLiteral("/t")), QString());
    EXPECT_FALSE(engine->state().currentSource.contains(u'<'));
    EXPECT_TRUE(engine->state().currentSource.startsWith(QStringLiteral("600000,1.5,")));
}

TEST_F(RunTest, VariantsOnALocalFile)
{
    WriteBytes(dir.filePath(QStringLiteral("page.txt")), codec::Encode(QStringLiteral("head<s>a1b2\rc</e>tail")));
    engine->state().dataSource = QStringLiteral("page.txt");
    RuleRecord &r = engine->rule();
    r.startMarker = QStringLiteral("<s>");
    r.endMarker = QStringLiteral("</e>");
    r.filter = QStringLiteral("\\d");

    engine->loadCollectionSource();
    EXPECT_EQ(engine->state().currentSource, QStringLiteral("ab\r\nc")) << "lines with CR LF, filter, then markers";
    EXPECT_EQ(engine->state().sourceView, engine->state().currentSource);

    // The reload after a save is the collection run: the page cut and filtered once,
    // and marked so that the test import does neither again.
    engine->reloadAfterSave();
    EXPECT_EQ(engine->state().currentSource, QStringLiteral("ab\r\nc"));
    EXPECT_TRUE(engine->state().sourceIsPrepared());

    engine->reloadTaskSource();
    EXPECT_EQ(engine->state().currentSource, QStringLiteral("head<s>a1b2\r\nc</e>tail\r\n"));
    EXPECT_FALSE(engine->state().waitingPanelVisible);

    engine->state().dataSource = QStringLiteral("missing.txt");
    engine->loadCollectionSource();
    EXPECT_EQ(engine->state().currentSource, QString());
    EXPECT_EQ(engine->lastProblems().size(), 1);
}

TEST_F(RunTest, ReloadTaskSourceKeepsThePrePageInTmpTxt)
{
    server.route("/pre", Page("key=V9;"));
    server.route("/m", Page("main"));
    engine->state().dataSource = task(QStringLiteral("r"), QStringLiteral("/m?k=[预采集]&p=[页码]"));
    engine->rule().preAddress = server.url(QStringLiteral("/pre?d=【时间1】"));
    engine->rule().preStart = QStringLiteral("key=");
    engine->rule().preEnd = QStringLiteral(";");
    engine->rule().firstPage = QStringLiteral("4");
    engine->reloadTaskSource();
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(QUrl::fromPercentEncoding(server.requests()[0].target), QStringLiteral("/pre?d=2016-11-05"));
    EXPECT_EQ(QUrl::fromPercentEncoding(server.requests()[1].target), QStringLiteral("/m?k=V9&p=4"));
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("tmp.txt"))), QByteArray("key=V9;\r\n"));
    EXPECT_EQ(engine->state().sourceView, QStringLiteral("main"));
}

// The reload after "保存设置" fetches the page the rule collects: the pre-collection
// value, the page number and the date variables substituted, on either request path.
TEST_F(RunTest, ReloadAfterSaveSubstitutesAsTheRunDoes)
{
    server.route("/pre", Page("key=V9;"));
    server.route("/m", Page("main"));
    for (const bool referer : {true, false}) {
        SCOPED_TRACE(referer ? "referer path" : "plain GET");
        server.clearRequests();
        engine->state().dataSource = task(QStringLiteral("r"), QStringLiteral("/m?k=[预采集]&p=[页码]&d=【时间1】"));
        engine->rule().preAddress = server.url(QStringLiteral("/pre"));
        engine->rule().preStart = QStringLiteral("key=");
        engine->rule().preEnd = QStringLiteral(";");
        engine->rule().firstPage = QStringLiteral("4");
        engine->rule().referer = referer ? QStringLiteral("http://127.0.0.1/r") : QString();
        engine->reloadAfterSave();
        ASSERT_EQ(server.requests().size(), 2);
        EXPECT_EQ(QUrl::fromPercentEncoding(server.requests()[1].target), QStringLiteral("/m?k=V9&p=4&d=2016-11-05"));
        EXPECT_EQ(engine->state().sourceView, QStringLiteral("main"));
    }
}

TEST_F(RunTest, SecondRequestControlHandlerMasksCookies)
{
    server.route("/h", Page("a<v>42</v>", {{"Set-Cookie", "sid=HIDDEN; path=/"}, {"X-Info", "shown"}}));
    engine->rule().preStart = QStringLiteral("<v>");
    engine->rule().preEnd = QStringLiteral("</v>");
    XmlHttp &c = engine->http2();
    c.open(QStringLiteral("GET"), server.url(QStringLiteral("/h")), true);
    c.send(QByteArray());
    QElapsedTimer t;
    t.start();
    while (engine->state().preValue.isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(engine->state().preValue, QStringLiteral("42"));
    EXPECT_EQ(engine->state().preSource, QStringLiteral("a<v>42</v>"));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("a<v>42</v>"));
    EXPECT_TRUE(messages.shown[1].text.contains(QStringLiteral("Set-Cookie: ***")));
    EXPECT_TRUE(messages.shown[1].text.contains(QStringLiteral("X-Info: shown")));
    EXPECT_FALSE(messages.shown[1].text.contains(QStringLiteral("HIDDEN")));
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("tmp.txt"))), QByteArray("a<v>42</v>\r\n"));

    // uXMLHTTP1 fills the current source.
    server.route("/one", Page("from one"));
    engine->http1().open(QStringLiteral("GET"), server.url(QStringLiteral("/one")), true);
    engine->http1().send(QByteArray());
    t.restart();
    while (engine->state().currentSource.isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(engine->state().currentSource, QStringLiteral("from one"));
}

}  // namespace

namespace {

TEST(FixedRequest, NeedsAConfiguredHostAndFillsTheSource)
{
    QTemporaryDir dir;
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.route("/fixed", Page(codec::Encode(QStringLiteral("大宗交易"))));
    CollectEnvironment env;
    env.programDir = dir.path() + u'/';
    env.settingsFile = dir.filePath(QStringLiteral("Lumenra_setup.ini"));
    env.trace = [](const QString &) {};
    {
        CollectEngine engine(env);
        EXPECT_EQ(engine.sendFixedRequest(server.url(QStringLiteral("/fixed"))).code(), ErrorCode::NotConfigured);
        QCoreApplication::processEvents();
        EXPECT_TRUE(server.requests().isEmpty()) << "no fixed host, nothing sent";
    }
    env.fixedHost = QStringLiteral("data.invalid");
    CollectEngine engine(env);
    ASSERT_EQ(engine.sendFixedRequest(server.url(QStringLiteral("/fixed"))).code(), ErrorCode::None);
    QElapsedTimer t;
    t.start();
    while (engine.state().currentSource.isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(engine.state().currentSource, QStringLiteral("大宗交易"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("Host"), "data.invalid");
}

}  // namespace

namespace {

// A request opened on 下载规则 and never sent must not hold the run for ever.
TEST(WaitForRequest, OpenedButNeverSentEnds)
{
    QTemporaryDir dir;
    CollectEnvironment env;
    env.programDir = dir.path() + u'/';
    env.settingsFile = dir.filePath(QStringLiteral("Lumenra_setup.ini"));
    env.network.deadlineMs = 200;
    env.trace = [](const QString &) {};
    CollectEngine engine(env);
    engine.download().open(QStringLiteral("GET"), QStringLiteral("http://127.0.0.1/x"), true);
    ASSERT_EQ(engine.download().readyState(), kOpened);
    QElapsedTimer t;
    t.start();
    engine.waitForRequest();
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_GE(t.elapsed(), 200);
}

}  // namespace
