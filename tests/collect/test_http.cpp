// The request control and builders against a local server: the bytes on the wire, the
// completion events, the deadline, the body cap, refusals, TLS verification; and the
// decoding and cookie routines on their own.
#include "base/codec.h"
#include "collect/http.h"
#include "collect/xmlhttp.h"
#include "../common/testhttpserver.h"
#include "../common/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace lumenra;
using namespace lumenra::collect;
using lumenra::testing::CannedReply;
using lumenra::testing::RecordedRequest;
using lumenra::testing::TestHttpServer;

// The page of a fetch; problem gets its status (ok when the page came).
QString Fetched(Result<QString> fetched, Status &problem)
{
    problem = fetched.status;
    return fetched.value;
}

// Processes events until the control has finished (ready state 4 seen by its poll
// timer, which then stops) or the time is up.
bool WaitDone(XmlHttp &c, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while ((c.readyState() != kDone || c.pollTimerActive()) && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return c.readyState() == kDone && !c.pollTimerActive();
}

QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

TEST(BodyDecoding, IsUtf8)
{
    struct Row {
        const char *what;
        QByteArray body;
        bool utf8;
    };
    const Row rows[] = {
        {"two bytes", Bytes({0xC3, 0xA9}), false},
        {"byte-order mark", Bytes({0xEF, 0xBB, 0xBF, 'a'}), true},
        {"pure ASCII", QByteArray("abc def"), false},
        {"valid UTF-8 Chinese", QStringLiteral("中文abc").toUtf8(), true},
        {"two-byte sequence", QByteArray("ab") + Bytes({0xC3, 0xA9}), true},
        {"four-byte sequence", QByteArray("ab") + Bytes({0xF0, 0x9F, 0x98, 0x80}), true},
        {"lead byte F5", QByteArray("ab") + Bytes({0xF5, 0x80, 0x80, 0x80}), false},
        {"overlong two-byte lead C0", QByteArray("ab") + Bytes({0xC0, 0xAF}), false},
        {"overlong three-byte form", QByteArray("ab") + Bytes({0xE0, 0x80, 0xAF}), false},
        {"surrogate", QByteArray("ab") + Bytes({0xED, 0xA0, 0x80}), false},
        {"above U+10FFFF", QByteArray("ab") + Bytes({0xF4, 0x90, 0x80, 0x80}), false},
        {"four-byte sequence cut short", QByteArray("ab") + Bytes({0xF0, 0x9F, 0x98}), false},
        // GBK of 来立联连两: leads C0..DF, trails A1..BF, which a loose test takes for UTF-8.
        {"short GBK answer", codec::Encode(QStringLiteral("来立联连两")), false},
        {"GBK 中 (D6 D0)", QByteArray("ab") + Bytes({0xD6, 0xD0}), false},
        {"GBK page", codec::Encode(QStringLiteral("<p>中国股票</p>")), false},
        {"two-byte lead as last byte", QByteArray("abc") + Bytes({0xC3}), false},
        {"three-byte sequence cut short", QByteArray("abc") + Bytes({0xE4, 0xB8}), false},
        {"empty", QByteArray(), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(IsUtf8Body(row.body), row.utf8);
    }
    EXPECT_EQ(BytesToText(codec::Encode(QStringLiteral("中国A"))), QStringLiteral("中国A"));
    EXPECT_EQ(BytesToText(Bytes({0xEF, 0xBB, 0xBF}) + QStringLiteral("中").toUtf8()), QStringLiteral("中"));
    EXPECT_EQ(DecodeAs(codec::Encode(QStringLiteral("镕")), u"GB2312"), QStringLiteral("镕")) << "GBK beyond GB2312";
    EXPECT_EQ(DecodeAs(QStringLiteral("中").toUtf8(), u"UTF-8"), QStringLiteral("中"));
}

TEST(Cookies, FromHeaders)
{
    struct Row {
        const char *what;
        QString headers;
        QString cookie;
    };
    const Row rows[] = {
        {"two cookies with attributes",
         QStringLiteral("Date: x\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2; HttpOnly\r\nServer: t"),
         QStringLiteral("a=1;b=2;")},
        {"cookie without ; in the middle",
         QStringLiteral("Set-Cookie: a=1\r\nX-Other: q;r\r\nSet-Cookie: b=2; path=/"), QStringLiteral("a=1;b=2;")},
        {"last cookie without ;", QStringLiteral("Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2"),
         QStringLiteral("a=1;b=2;")},
        {"only cookie without ;", QStringLiteral("Set-Cookie: sid=abc"), QStringLiteral("sid=abc;")},
        {"none", QStringLiteral("Content-Type: text/html"), QString()},
        {"any letter case is a Set-Cookie header", QStringLiteral("set-cookie: a=1;\r\nSET-COOKIE: b=2"),
         QStringLiteral("a=1;b=2;")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString c = CookiesFromHeaders(row.headers);
        EXPECT_EQ(c, row.cookie);
        EXPECT_FALSE(c.contains(u'\r') || c.contains(u'\n'));
    }
}

TEST(Addresses, Checked)
{
    struct Row {
        const char *what;
        QString in;
        QString out;
    };
    const Row rows[] = {
        {"backslashes become slashes", QStringLiteral("http:\\\\127.0.0.1\\a"), QStringLiteral("http://127.0.0.1/a")},
        {"upper-case scheme", QStringLiteral("HTTPS://127.0.0.1/"), QStringLiteral("HTTPS://127.0.0.1/")},
        {"under 10 characters", QStringLiteral("http://a/"), QString()},
        {"ftp", QStringLiteral("ftp://127.0.0.1/x"), QString()},
        {"file", QStringLiteral("file:///etc/passwd"), QString()},
        {"data", QStringLiteral("data:text/plain,secret"), QString()},
        {"qrc", QStringLiteral("qrc:/fixtures/x.pem"), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CheckedAddress(row.in), row.out);
    }
    EXPECT_EQ(HostHeaderOf(QUrl(QStringLiteral("http://127.0.0.1:8080/x"))), QStringLiteral("127.0.0.1:8080"));
    EXPECT_EQ(HostHeaderOf(QUrl(QStringLiteral("http://user:pw@Example.com/x?q"))), QStringLiteral("example.com"));
    EXPECT_EQ(HostHeaderOf(QUrl(QStringLiteral("http://[::1]:81/"))), QStringLiteral("[::1]:81"));
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        control.setConfig(config);
    }

    // Sends on the control and waits for it to finish.
    RecordedRequest SendAndRecord(const QString &address, const QString &method, const QString &body,
                                  const QString &referer, const QString &cookie)
    {
        EXPECT_EQ(SendCollectRequest(control, address, method, body, referer, cookie).code(), ErrorCode::None);
        EXPECT_TRUE(WaitDone(control));
        EXPECT_EQ(server.requests().size(), 1);
        return server.requests().value(0);
    }

    TestHttpServer server;
    NetworkConfig config;
    XmlHttp control;
};

const QList<QByteArray> kCollectHeaders = {"Accept", "Accept-Language", "Cache-Control", "Connection", "Host",
                                           "Referer", "Upgrade-Insecure-Requests", "User-Agent"};
// Qt's HTTP stack always announces the compressions it undoes itself, after the
// request's own headers.
const QByteArray kTransportHeader = "Accept-Encoding";

TEST_F(HttpTest, GetCarriesTheHeaderSetInOrder)
{
    server.route("/page", {});
    const QString address = server.url(QStringLiteral("/page?a=1"));
    const RecordedRequest r = SendAndRecord(address, QStringLiteral("GET"), QString(), QString(), QString());
    EXPECT_EQ(r.requestLine, "GET /page?a=1 HTTP/1.1");
    EXPECT_EQ(r.headerNames(), kCollectHeaders + QList<QByteArray>{kTransportHeader}) << "no content-length, no Cookie";
    EXPECT_EQ(r.header("Accept"), kAcceptValue);
    EXPECT_EQ(r.header("Accept-Language"), "zh-CN,zh;q=0.8");
    EXPECT_EQ(r.header("Cache-Control"), "max-age=0");
    EXPECT_EQ(r.header("Connection"), "keep-alive");
    EXPECT_EQ(r.header("Host"), "127.0.0.1:" + QByteArray::number(server.serverPort()));
    EXPECT_EQ(r.header("Referer"), address.toUtf8()) << "an empty referer sends the address itself";
    EXPECT_EQ(r.header("Upgrade-Insecure-Requests"), "1");
    EXPECT_EQ(r.header("User-Agent"), kUserAgentValue);
    EXPECT_FALSE(r.hasHeader("content-length"));
    EXPECT_FALSE(r.hasHeader("Cookie"));
}

TEST_F(HttpTest, PostCarriesLengthAndCookie)
{
    server.route("/post", {});
    struct Row {
        const char *what;
        QString body;
        QByteArray length;
    };
    const Row rows[] = {{"body with Chinese", QStringLiteral("a=1&b=中"), "9"}, {"empty body", QString(), "0"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        server.clearRequests();
        const RecordedRequest r = SendAndRecord(server.url(QStringLiteral("/post")), QStringLiteral("POST"), row.body,
                                                QStringLiteral("http://127.0.0.1/from"), QStringLiteral("sid=1;u=2;"));
        EXPECT_EQ(r.method, "POST");
        // The transport adds the type of the body and the compressions it undoes.
        const QList<QByteArray> expected =
            kCollectHeaders + QList<QByteArray>{"content-length", "Cookie", "Content-Type", kTransportHeader};
        EXPECT_EQ(r.headerNames(), expected);
        EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(r.header("content-length"), row.length);
        EXPECT_EQ(r.body, row.body.toUtf8());
        EXPECT_EQ(r.header("Referer"), "http://127.0.0.1/from");
        EXPECT_EQ(r.header("Cookie"), "sid=1;u=2;");
    }
}

TEST_F(HttpTest, CompletionWithCookiesRaisesArrivalOnce)
{
    CannedReply reply;
    reply.headers = {{"Set-Cookie", "a=1; path=/"}, {"X-Mid", "m"}, {"Set-Cookie", "b=2"}};
    reply.body = codec::Encode(QStringLiteral("<p>中国</p>"));
    server.route("/c", reply);
    int arrived = 0;
    QObject::connect(&control, &XmlHttp::dateArrived, [&] { ++arrived; });
    int ticks = 0;
    QObject::connect(&control, &XmlHttp::readyStateChange, [&] { ++ticks; });
    SendAndRecord(server.url(QStringLiteral("/c")), QStringLiteral("GET"), QString(), QString(), QString());
    EXPECT_EQ(arrived, 1);
    EXPECT_GE(ticks, 1);
    EXPECT_EQ(control.status(), 200);
    EXPECT_EQ(control.getCookie(), QStringLiteral("a=1;b=2;"));
    EXPECT_EQ(control.responseText2(), QStringLiteral("<p>中国</p>"));
    const QString all = control.getAllResponseHeaders();
    EXPECT_TRUE(all.contains(QStringLiteral("Set-Cookie: a=1; path=/\r\n")));
    EXPECT_LT(all.indexOf(QStringLiteral("Set-Cookie: a=1")), all.indexOf(QStringLiteral("Set-Cookie: b=2")));
    EXPECT_EQ(control.getResponseHeader(QStringLiteral("x-mid")), QStringLiteral("m"));
    // Nothing more is raised once the poll timer has stopped.
    QCoreApplication::processEvents();
    EXPECT_EQ(arrived, 1);
}

TEST_F(HttpTest, ACookieGoesBackWithTheBytesTheServerSet)
{
    struct Row {
        const char *what;
        QByteArray setCookie;
        QByteArray cookie;
    };
    const Row rows[] = {
        {"ASCII", "sid=abc; path=/", "sid=abc;"},
        {"GBK bytes", "u=\xD6\xD0; path=/", "u=\xD6\xD0;"},
        {"UTF-8 bytes", "u=\xE4\xB8\xAD; path=/", "u=\xE4\xB8\xAD;"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        CannedReply reply;
        reply.headers = {{"Set-Cookie", row.setCookie}};
        server.route("/login", reply);
        server.route("/data", {});
        server.clearRequests();
        SendAndRecord(server.url(QStringLiteral("/login")), QStringLiteral("GET"), QString(), QString(), QString());
        const QString cookie = control.getCookie();
        server.clearRequests();
        const RecordedRequest r =
            SendAndRecord(server.url(QStringLiteral("/data")), QStringLiteral("POST"), QString(), QString(), cookie);
        EXPECT_EQ(r.header("Cookie"), row.cookie);
    }
    // Other characters are UTF-8, each on its own: a response cookie's bytes stay as they
    // were beside a Chinese piece; a character up to U+00FF is its ISO-8859-1 byte.
    struct Typed {
        const char *what;
        QString cookie;
        QByteArray bytes;
    };
    const Typed typed[] = {
        {"Chinese", QStringLiteral("u=中;"), QStringLiteral("u=中;").toUtf8()},
        {"response bytes beside Chinese", QString::fromLatin1("u=\xE4\xB8\xAD;") + QStringLiteral("v=中;"),
         QByteArray("u=\xE4\xB8\xAD;") + QStringLiteral("v=中;").toUtf8()},
        {"Latin-1 letter", QStringLiteral("q=café;"), QByteArray("q=caf\xE9;")},
        {"character beyond the BMP", QStringLiteral("e=") + QString::fromUcs4(U"\U0001F600") + u';',
         QByteArray("e=\xF0\x9F\x98\x80;")},
    };
    for (const Typed &row : typed) {
        SCOPED_TRACE(row.what);
        server.clearRequests();
        const RecordedRequest r =
            SendAndRecord(server.url(QStringLiteral("/data")), QStringLiteral("POST"), QString(), QString(), row.cookie);
        EXPECT_EQ(r.header("Cookie"), row.bytes);
    }
}

TEST_F(HttpTest, NotFoundNeverArrivesAndStopsPolling)
{
    int arrived = 0;
    QObject::connect(&control, &XmlHttp::dateArrived, [&] { ++arrived; });
    int ticks = 0;
    QObject::connect(&control, &XmlHttp::readyStateChange, [&] { ++ticks; });
    SendAndRecord(server.url(QStringLiteral("/missing")), QStringLiteral("GET"), QString(), QString(), QString());
    EXPECT_EQ(control.status(), 404);
    EXPECT_FALSE(control.pollTimerActive());
    const int seen = ticks;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ticks, seen) << "polling goes on after a non-200 completion";
    EXPECT_EQ(arrived, 0);

    // The plain fetch takes an error page for no page, and says why.
    Status problem;
    EXPECT_EQ(Fetched(FetchPage(server.url(QStringLiteral("/missing")), true, 5000, QString(), {}), problem), QString());
    EXPECT_TRUE(problem.message().startsWith(QStringLiteral("HTTP status 404"))) << problem.message().toStdString();
}

TEST_F(HttpTest, NoCookieJarBetweenRequests)
{
    CannedReply reply;
    reply.headers = {{"Set-Cookie", "jar=1; path=/"}};
    server.route("/set", reply);
    SendAndRecord(server.url(QStringLiteral("/set")), QStringLiteral("GET"), QString(), QString(), QString());
    EXPECT_EQ(SendCollectRequest(control, server.url(QStringLiteral("/set")), QStringLiteral("GET"), QString(), QString(),
                                 QString()).code(),
              ErrorCode::None);
    ASSERT_TRUE(WaitDone(control));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests()[1].hasHeader("Cookie"));
    (void)FetchPage(server.url(QStringLiteral("/set")), true, 5000, QString());
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_FALSE(server.requests()[2].hasHeader("Cookie"));
}

TEST_F(HttpTest, FetchPageSendsCookieAndUserAgentAndDecodes)
{
    CannedReply gbk;
    gbk.body = codec::Encode(QStringLiteral("镕中"));
    server.route("/g", gbk);
    EXPECT_EQ(FetchPage(server.url(QStringLiteral("/g")), false, 5000, QStringLiteral("k=v;")).value, QStringLiteral("镕中"));
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest &r = server.requests()[0];
    EXPECT_EQ(r.header("Cookie"), "k=v;");
    EXPECT_EQ(r.header("User-Agent"), kUserAgentValue);
    EXPECT_FALSE(r.hasHeader("Referer"));

    CannedReply utf8;
    utf8.body = QByteArray("\xEF\xBB\xBF") + QStringLiteral("中").toUtf8();
    server.route("/u", utf8);
    EXPECT_EQ(FetchPage(server.url(QStringLiteral("/u")), true, 5000, QString()).value, QStringLiteral("中"));
}

TEST_F(HttpTest, StalledAndTricklingServersEndAtTheDeadline)
{
    CannedReply stall;
    stall.mode = CannedReply::Mode::Stall;
    server.route("/stall", stall);
    CannedReply trickle;
    trickle.mode = CannedReply::Mode::Trickle;
    trickle.body = QByteArray(200, 'x');
    trickle.trickleIntervalMs = 20;  // 4 s for the whole body, data flowing all the time
    server.route("/trickle", trickle);

    for (const char *path : {"/stall", "/trickle"}) {
        SCOPED_TRACE(path);
        XmlHttp c;
        NetworkConfig short_;
        short_.deadlineMs = 300;
        c.setConfig(short_);
        c.strings().history = QStringLiteral("old page");
        int arrived = 0;
    QObject::connect(&c, &XmlHttp::dateArrived, [&] { ++arrived; });
        QElapsedTimer t;
        t.start();
        ASSERT_EQ(SendCollectRequest(c, server.url(QString::fromLatin1(path)), QStringLiteral("GET"), QString(), QString(),
                                     QString()).code(),
                  ErrorCode::None);
        EXPECT_EQ(c.strings().history, QString()) << "cleared before the request goes out";
        EXPECT_TRUE(WaitDone(c, 3000));
        EXPECT_LT(t.elapsed(), 2000);
        EXPECT_GE(t.elapsed(), 250);
        EXPECT_TRUE(c.failed());
        EXPECT_EQ(c.status(), 0);
        EXPECT_TRUE(c.responseBody().isEmpty());
        EXPECT_EQ(arrived, 0);

        Status problem;
        t.restart();
        EXPECT_EQ(Fetched(FetchPage(server.url(QString::fromLatin1(path)), true, 300, QString(), {}), problem), QString());
        EXPECT_LT(t.elapsed(), 2000);
        EXPECT_TRUE(problem.message().contains(QStringLiteral("300 ms"))) << problem.message().toStdString();
    }
}

// A request may take its whole deadline: a timer that is allowed to fire a little
// early (Qt's coarse timers move by up to 5 %) would cut off a server that answers
// just in time. Several rounds, since the early firing depends on the clock's phase.
TEST_F(HttpTest, DeadlineIsNeverCutShort)
{
    CannedReply stall;
    stall.mode = CannedReply::Mode::Stall;
    server.route("/stall", stall);
    NetworkConfig shortDeadline;
    shortDeadline.deadlineMs = 300;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        XmlHttp c;
        c.setConfig(shortDeadline);
        QElapsedTimer t;
        t.start();
        ASSERT_EQ(SendCollectRequest(c, server.url(QStringLiteral("/stall")), QStringLiteral("GET"), QString(), QString(),
                                     QString()).code(),
                  ErrorCode::None);
        while (c.readyState() != kDone && t.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        EXPECT_GE(t.elapsed(), shortDeadline.deadlineMs);
        EXPECT_TRUE(c.failed());
    }
}

// A connection that closes before the announced body is complete is a failed
// request, not a page: the cut text must not pass for the source. Error statuses with
// a whole body stay completions.
TEST_F(HttpTest, BodyCutShortFails)
{
    CannedReply cut;
    cut.body = "only-half";
    cut.announcedLength = 100;
    server.route("/cut", cut);
    CannedReply whole;
    whole.body = "the whole page";
    server.route("/whole", whole);
    CannedReply gone;
    gone.status = 500;
    gone.reason = "Internal Server Error";
    gone.body = "error page";
    server.route("/error", gone);
    CannedReply bad;
    bad.status = 400;
    bad.reason = "Bad Request";
    bad.body = "bad request page";
    server.route("/bad", bad);

    struct Row {
        const char *what;
        const char *path;
        bool failed;
        int status;
        QString fetched;  // what the plain fetch returns (an error page is a failed fetch)
    };
    const Row rows[] = {
        {"body cut short", "/cut", true, 0, QString()},
        {"whole body", "/whole", false, 200, QStringLiteral("the whole page")},
        {"error status with its page", "/error", false, 500, QString()},
        {"bad request with its page", "/bad", false, 400, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        XmlHttp c;
        int arrived = 0;
        QObject::connect(&c, &XmlHttp::dateArrived, [&] { ++arrived; });
        ASSERT_EQ(SendCollectRequest(c, server.url(QString::fromLatin1(row.path)), QStringLiteral("GET"), QString(),
                                     QString(), QString()).code(),
                  ErrorCode::None);
        EXPECT_TRUE(WaitDone(c));
        EXPECT_EQ(c.failed(), row.failed);
        EXPECT_EQ(c.status(), row.status);
        EXPECT_EQ(arrived, row.status == 200 && !row.failed ? 1 : 0);
        if (row.failed) {
            EXPECT_TRUE(c.responseBody().isEmpty());
        }

        Status problem;
        EXPECT_EQ(Fetched(FetchPage(server.url(QString::fromLatin1(row.path)), true, 5000, QString(), {}), problem), row.fetched);
        EXPECT_EQ(problem.ok(), !row.failed && row.status == 200) << problem.message().toStdString();
    }
}

TEST_F(HttpTest, OversizedBodyFails)
{
    CannedReply big;
    big.body = QByteArray(kMaxResponseBytes + 1, 'a');
    server.route("/big", big);
    CannedReply fits;
    fits.body = QByteArray(1024 * 1024, 'b');
    server.route("/fits", fits);

    const Result<QString> tooBig = FetchPage(server.url(QStringLiteral("/big")), true, 20000, QString());
    EXPECT_EQ(tooBig.value, QString());
    EXPECT_EQ(tooBig.status.code(), ErrorCode::OutOfRange) << tooBig.status.message().toStdString();
    EXPECT_EQ(FetchPage(server.url(QStringLiteral("/fits")), true, 20000, QString()).value.size(), 1024 * 1024);
}

TEST_F(HttpTest, CompressedChunkedAndMalformedBodies)
{
    using Encoding = CannedReply::Encoding;
    const QByteArray page = QByteArray("600000|2019-09-09|1.5\r\n").repeated(2000);
    // Over the transport's own decompression threshold (10 MB) but within the 32 MB of a
    // response: it must come through whole.
    QByteArray large;
    for (int i = 0; i < 480000; ++i)
        large += "60" + QByteArray::number(1000 + i % 9000) + "|2019-09-09|" + QByteArray::number(i) + ".5\r\n";
    ASSERT_GT(large.size(), 12 * 1024 * 1024);
    struct Row {
        const char *what;
        CannedReply reply;
        bool failed;
        QByteArray body;  // when not failed
        qint64 maxBody = kMaxResponseBytes;
    };
    const auto reply = [&](Encoding e, const QByteArray &body = {}) {
        CannedReply r;
        r.body = body.isEmpty() ? page : body;
        r.encoding = e;
        return r;
    };
    const auto cut = [](CannedReply r, qsizetype n) { r.cutAfter = n; return r; };
    const auto chunked = [](CannedReply r, QByteArray bad = {}) {
        r.chunked = true;
        r.chunkBytes = 64;
        r.badChunkSize = bad;
        return r;
    };
    const auto labelled = [&](const QByteArray &encoding, const QByteArray &body) {
        CannedReply r;
        r.body = body;
        r.headers = {{"Content-Encoding", encoding}};
        return r;
    };
    CannedReply longer;
    longer.body = page;
    longer.announcedLength = page.size() + 100;
    const qsizetype gzipSize = Compressed(page, Encoding::Gzip).size();
    const Row rows[] = {
        {"gzip", reply(Encoding::Gzip), false, page},
        {"deflate as zlib data", reply(Encoding::Deflate), false, page},
        {"deflate as raw data", reply(Encoding::RawDeflate), false, page},
        {"chunked", chunked(reply(Encoding::Identity)), false, page},
        {"gzip in chunks", chunked(reply(Encoding::Gzip)), false, page},
        {"two gzip members", labelled("gzip", Compressed("ab", Encoding::Gzip) + Compressed("cd", Encoding::Gzip)), false, "abcd"},
        {"gzip over the transport's threshold", reply(Encoding::Gzip, large), false, large},
        {"gzip cut in half", cut(reply(Encoding::Gzip), gzipSize / 2), true, {}},
        {"gzip without its trailer", cut(reply(Encoding::Gzip), gzipSize - 8), true, {}},
        {"deflate cut short", cut(reply(Encoding::Deflate), 100), true, {}},
        {"not gzip but labelled so", labelled("gzip", page), true, {}},
        {"bytes after the gzip stream", labelled("gzip", Compressed(page, Encoding::Gzip) + "junk"), true, {}},
        {"an encoding that was not asked for", labelled("br", page), true, {}},
        {"gzip bomb over the limit", reply(Encoding::Gzip, QByteArray(4 * 1024 * 1024, '\0')), true, {}, 1024 * 1024},
        {"decompressed exactly at the limit", reply(Encoding::Gzip, QByteArray(1024 * 1024, 'z')), false,
         QByteArray(1024 * 1024, 'z'), 1024 * 1024},
        {"gzip in chunks with a size zz", chunked(reply(Encoding::Gzip), "zz"), true, {}},
        {"gzip in chunks with a size 2^64-1", chunked(reply(Encoding::Gzip), "FFFFFFFFFFFFFFFF"), true, {}},
        {"Content-Length longer than the body", longer, true, {}},
    };
    int k = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray path = "/body" + QByteArray::number(k++);
        server.route(path, row.reply);
        NetworkConfig c;
        c.maxBodyBytes = row.maxBody;
        XmlHttp x;
        x.setConfig(c);
        ASSERT_EQ(SendCollectRequest(x, server.url(QString::fromLatin1(path)), QStringLiteral("GET"), QString(), QString(),
                                     QString()).code(),
                  ErrorCode::None);
        ASSERT_TRUE(WaitDone(x));
        EXPECT_EQ(x.failed(), row.failed) << x.failureText().toStdString();
        if (row.failed) {
            EXPECT_TRUE(x.responseBody().isEmpty());
            EXPECT_FALSE(x.failureText().isEmpty());
        } else {
            EXPECT_EQ(x.responseBody().size(), row.body.size());
            EXPECT_TRUE(x.responseBody() == row.body);
        }
        // The plain fetch takes the same view.
        Status problem;
        const QString text = Fetched(FetchPage(server.url(QString::fromLatin1(path)), true, 10000, QString(), c), problem);
        EXPECT_EQ(problem.ok(), !row.failed) << problem.message().toStdString();
        EXPECT_EQ(text.size(), row.failed ? 0 : row.body.size());
    }
}

TEST_F(HttpTest, HeaderFloodEndsAtTheDeadline)
{
    // Hundreds of thousands of header lines keep the transport parsing for seconds; the
    // request still ends at its deadline, and other requests go on meanwhile.
    CannedReply flood;
    flood.raw = "HTTP/1.1 200 OK\r\n" + QByteArray("X-A: b\r\n").repeated(150000) + "Content-Length: 2\r\n\r\nok";
    server.route("/flood", flood);
    server.route("/after", {});
    NetworkConfig c;
    c.deadlineMs = 500;
    XmlHttp transport;
    Status problem;
    EXPECT_EQ(Fetched(FetchPage(transport, server.url(QStringLiteral("/flood")), true, 500, QString(), c), problem), QString());
    EXPECT_TRUE(problem.message().startsWith(QStringLiteral("no answer within"))) << problem.message().toStdString();
    problem = Status();
    XmlHttp other;
    (void)Fetched(FetchPage(other, server.url(QStringLiteral("/after")), true, 10000, QString(), {}), problem);
    EXPECT_TRUE(problem.ok()) << problem.message().toStdString();
}

TEST_F(HttpTest, AddressesGoOutAsWrittenWithOnlyLonePercentsEscaped)
{
    server.route("/q", {});
    struct Row {
        const char *what;
        QString query;
        QByteArray target;
    };
    const Row rows[] = {
        {"GBK escapes and a lone percent", QStringLiteral("kw=%D6%D0%B9%FA&chg=5.2%"), "/q?kw=%D6%D0%B9%FA&chg=5.2%25"},
        {"%u escapes", QStringLiteral("name=%u4E2D%u6587&kw=%D6%D0"), "/q?name=%25u4E2D%25u6587&kw=%D6%D0"},
        {"percent at the very end", QStringLiteral("a=%"), "/q?a=%25"},
        {"percent with one digit", QStringLiteral("a=%4"), "/q?a=%254"},
        {"valid escapes only", QStringLiteral("a=%20b%2F"), "/q?a=%20b%2F"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        for (const bool plain : {false, true}) {
            server.clearRequests();
            const QString address = server.url(QStringLiteral("/q?") + row.query);
            if (plain) {
                (void)FetchPage(address, true, 5000, QString());
            } else {
                ASSERT_EQ(SendCollectRequest(control, address, QStringLiteral("GET"), QString(), QString(), QString()).code(),
                          ErrorCode::None);
                ASSERT_TRUE(WaitDone(control));
            }
            ASSERT_EQ(server.requests().size(), 1);
            EXPECT_EQ(server.requests()[0].target, row.target) << (plain ? "plain GET" : "collect request");
        }
    }
}

TEST_F(HttpTest, CookiesOfARedirectAreKept)
{
    CannedReply login;
    login.status = 302;
    login.reason = "Found";
    login.headers = {{"Location", "/home"}, {"set-cookie", "sid=42; path=/"}};
    server.route("/login", login);
    CannedReply home;
    home.body = "welcome";
    home.headers = {{"SET-COOKIE", "seen=1"}};
    server.route("/home", home);
    ASSERT_EQ(SendCollectRequest(control, server.url(QStringLiteral("/login")), QStringLiteral("POST"), QStringLiteral("u=1"),
                                 QString(), QStringLiteral("pre=1;")).code(),
              ErrorCode::None);
    ASSERT_TRUE(WaitDone(control));
    EXPECT_EQ(control.status(), 200);
    EXPECT_EQ(control.getCookie(), QStringLiteral("sid=42;seen=1;"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].header("Cookie"), "pre=1;sid=42;") << "the redirect's cookie goes on to its own site";
}

TEST_F(HttpTest, PlainFetchRefusesLineBreaksAndNamesBadAddresses)
{
    server.route("/x", {});
    for (const QString &bad : {QStringLiteral("/x?a=1\nb"), QStringLiteral("/x?a=1\rb"), QStringLiteral("/x?a=") + QChar(0)}) {
        server.clearRequests();
        Status problem;
        EXPECT_EQ(Fetched(FetchPage(server.url(bad), true, 5000, QString(), {}), problem), QString());
        EXPECT_FALSE(problem.ok());
        EXPECT_TRUE(server.requests().isEmpty());
    }
    Status problem;
    const QString invalid = QStringLiteral("http://[::1/x");
    EXPECT_EQ(Fetched(FetchPage(invalid, true, 5000, QString(), {}), problem), QString());
    EXPECT_TRUE(problem.message().contains(invalid)) << problem.message().toStdString();
}

TEST_F(HttpTest, ProxySettingIsFollowed)
{
    // The test server stands in for the proxy: it sees the whole address in the request line.
    CannedReply viaProxy;
    viaProxy.body = "through the proxy";
    server.route("http://lumenra-target.invalid/p", viaProxy);
    CannedReply direct;
    direct.body = "direct";
    server.route("/d", direct);
    const QString port = QString::number(server.serverPort());
    struct Row {
        const char *what;
        QString setting;
        QString address;
        QString body;  // "" = the request fails
    };
    const Row rows[] = {
        {"host and port", QStringLiteral("127.0.0.1:") + port, QStringLiteral("http://lumenra-target.invalid/p"),
         QStringLiteral("through the proxy")},
        {"with its scheme", QStringLiteral("http://127.0.0.1:") + port, QStringLiteral("http://lumenra-target.invalid/p"),
         QStringLiteral("through the proxy")},
        {"none goes direct", QStringLiteral("none"), server.url(QStringLiteral("/d")), QStringLiteral("direct")},
        {"an unusable setting", QStringLiteral("no proxy here"), server.url(QStringLiteral("/d")), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        NetworkConfig c;
        c.proxy = row.setting;
        Status problem;
        EXPECT_EQ(Fetched(FetchPage(row.address, true, 5000, QString(), c), problem), row.body);
        EXPECT_EQ(problem.ok(), !row.body.isEmpty()) << problem.message().toStdString();
    }
#ifndef Q_OS_WIN
    // Empty: the system's settings, here the environment.
    const QByteArray old = qgetenv("http_proxy");
    qputenv("http_proxy", "http://127.0.0.1:" + port.toLatin1());
    Status problem;
    const QString text = Fetched(FetchPage(QStringLiteral("http://lumenra-target.invalid/p"), true, 5000, QString(), {}), problem);
    if (old.isEmpty())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", old);
    EXPECT_EQ(text, QStringLiteral("through the proxy")) << problem.message().toStdString();
#endif
}

TEST_F(HttpTest, RefusalsSendNothingAndClearTheOldAnswer)
{
    struct Row {
        const char *what;
        QString address, referer, cookie;
        ErrorCode outcome;
    };
    const QString good = server.url(QStringLiteral("/x"));
    const Row rows[] = {
        {"other scheme", QStringLiteral("file:///etc/hostname"), QString(), QString(), ErrorCode::BadAddress},
        {"too short", QStringLiteral("http://a"), QString(), QString(), ErrorCode::BadAddress},
        {"CR LF in referer", good, QStringLiteral("http://r/\r\nX-Injected: 1"), QString(), ErrorCode::Refused},
        {"LF in cookie", good, QString(), QStringLiteral("a=1;\nHost: evil"), ErrorCode::Refused},
        {"NUL in cookie", good, QString(), QStringLiteral("a=1;") + QChar(0), ErrorCode::Refused},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        control.strings().history = QStringLiteral("stale page");
        control.strings().cookies = QStringLiteral("stale=1;");
        const Status sent =
            SendCollectRequest(control, row.address, QStringLiteral("GET"), QString(), row.referer, row.cookie);
        EXPECT_EQ(sent.code(), row.outcome);
        EXPECT_FALSE(sent.detail().isEmpty()) << "a refusal says why, for the problem line";
        EXPECT_EQ(control.strings().history, QString());
        EXPECT_EQ(control.strings().cookies, QString());
        EXPECT_NE(control.readyState(), kSent);
    }
    const struct {
        const char *what;
        Result<QString> fetched;
        ErrorCode code;
    } fetches[] = {
        {"file address", FetchPage(QStringLiteral("file:///etc/hostname"), true, 1000, QString()), ErrorCode::BadAddress},
        {"data address", FetchPage(QStringLiteral("data:text/plain,secret-data"), true, 1000, QString()),
         ErrorCode::BadAddress},
        {"line break in the cookie", FetchPage(good, true, 1000, QStringLiteral("a\r\nb")), ErrorCode::Refused},
    };
    for (const auto &f : fetches) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(f.fetched.value, QString());
        EXPECT_EQ(f.fetched.status.code(), f.code) << f.fetched.status.message().toStdString();
    }
    EXPECT_EQ(SendFixedRequest(control, good, QString()).code(), ErrorCode::NotConfigured);

    // A second request while one is under way is dropped, and the caller sees no page.
    CannedReply stall;
    stall.mode = CannedReply::Mode::Stall;
    server.route("/x", stall);
    ASSERT_EQ(SendCollectRequest(control, good, QStringLiteral("GET"), QString(), QString(), QString()).code(), ErrorCode::None);
    control.strings().history = QStringLiteral("stale page");
    EXPECT_EQ(SendCollectRequest(control, good, QStringLiteral("GET"), QString(), QString(), QString()).code(),
              ErrorCode::Busy);
    EXPECT_EQ(control.strings().history, QString());
    control.abort();
    QCoreApplication::processEvents();
    EXPECT_LE(server.requests().size(), 1);
}

TEST_F(HttpTest, FixedRequestGoesToTheConfiguredHost)
{
    server.route("/fixed", {});
    EXPECT_EQ(SendFixedRequest(control, server.url(QStringLiteral("/fixed")), QStringLiteral("fixed.invalid")).code(),
              ErrorCode::None);
    ASSERT_TRUE(WaitDone(control));
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest &r = server.requests()[0];
    EXPECT_EQ(r.headerNames(),
              (QList<QByteArray>{"Accept", "Content-Type", "Accept-Language", "Cache-Control", "Connection", "Host",
                                 "Referer", "Upgrade-Insecure-Requests", "User-Agent", kTransportHeader}));
    EXPECT_EQ(r.header("Host"), "fixed.invalid");
    EXPECT_EQ(r.header("Referer"), "http://fixed.invalid/q/go.php/vInvestConsult/kind/dzjy/index.phtml?num=5000");
}

TEST(HttpsTest, SelfSignedServerRefusedUnlessTrusted)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "this Qt build has no TLS backend, so there is no HTTPS to verify";
    if (lumenra::testing::RunningUnderWine())
        GTEST_SKIP() << "Wine's Schannel does not complete a TLS handshake between Qt's Schannel client and "
                        "server (GnuTLS refuses it, CertFindChainInStore is a stub), so the local HTTPS server "
                        "is out of reach under Wine; the test runs on Linux and on Windows itself";
    TestHttpServer tls;
    ASSERT_TRUE(tls.start(true));
    CannedReply reply;
    reply.body = "secure page";
    tls.route("/s", reply);
    const QString address = tls.url(QStringLiteral("/s"));

    Status problem;
    EXPECT_EQ(Fetched(FetchPage(address, true, 5000, QString(), {}), problem), QString());
    EXPECT_FALSE(problem.ok());
    EXPECT_TRUE(tls.requests().isEmpty()) << "no request goes to an unverified server";

    NetworkConfig trusted;
    trusted.extraCaPem = TestHttpServer::CertificatePem();
    ASSERT_FALSE(trusted.extraCaPem.isEmpty());
    EXPECT_EQ(FetchPage(address, true, 5000, QString(), trusted).value, QStringLiteral("secure page"));

    // No redirect from https down to http, even to a trusted place.
    TestHttpServer plain;
    ASSERT_TRUE(plain.start());
    plain.route("/target", reply);
    CannedReply redirect;
    redirect.status = 302;
    redirect.reason = "Found";
    redirect.headers = {{"Location", plain.url(QStringLiteral("/target")).toUtf8()}};
    tls.route("/down", redirect);
    EXPECT_EQ(Fetched(FetchPage(tls.url(QStringLiteral("/down")), true, 5000, QString(), trusted), problem), QString());
    EXPECT_TRUE(plain.requests().isEmpty());
}

CannedReply Redirect(int status, const QByteArray &location)
{
    CannedReply r;
    r.status = status;
    r.reason = "Moved";
    r.headers = {{"Location", location}};
    return r;
}

TEST_F(HttpTest, RedirectsFitHostAndCookieToTheTarget)
{
    CannedReply target;
    target.body = "moved here";
    server.route("/target", target);
    server.route("/same", Redirect(302, "/target"));
    const QByteArray otherHost = server.urlOnHost(QStringLiteral("localhost"), QStringLiteral("/target")).toUtf8();
    server.route("/away", Redirect(302, otherHost));
    server.route("/post303", Redirect(303, "/target"));
    server.route("/post307", Redirect(307, "/target"));

    struct Row {
        const char *what;
        const char *path;
        QString method;
        QByteArray finalMethod, host, cookie, body;
    };
    const QByteArray port = QByteArray::number(server.serverPort());
    const Row rows[] = {
        {"same host keeps the cookie", "/same", "GET", "GET", "127.0.0.1:" + port, "sid=1;", ""},
        {"another host: its own Host, no cookie", "/away", "GET", "GET", "localhost:" + port, "", ""},
        {"303 turns POST into GET", "/post303", "POST", "GET", "127.0.0.1:" + port, "sid=1;", ""},
        {"307 keeps POST and its body", "/post307", "POST", "POST", "127.0.0.1:" + port, "sid=1;", "a=1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        server.clearRequests();
        ASSERT_EQ(SendCollectRequest(control, server.url(QString::fromLatin1(row.path)), row.method, QStringLiteral("a=1"),
                                     QString(), QStringLiteral("sid=1;")).code(),
                  ErrorCode::None);
        ASSERT_TRUE(WaitDone(control));
        EXPECT_EQ(control.status(), 200);
        EXPECT_EQ(control.responseText2(), QStringLiteral("moved here"));
        ASSERT_EQ(server.requests().size(), 2);
        const RecordedRequest &r = server.requests()[1];
        EXPECT_EQ(r.target, "/target");
        EXPECT_EQ(r.method, row.finalMethod);
        EXPECT_EQ(r.header("Host"), row.host);
        EXPECT_EQ(r.header("Cookie"), row.cookie);
        EXPECT_EQ(r.body, row.body);
        EXPECT_EQ(r.hasHeader("content-length"), row.finalMethod == "POST");
    }

    // A loop of redirects ends as a failure, not a hang.
    server.route("/loop", Redirect(302, "/loop"));
    const Result<QString> loop = FetchPage(server.url(QStringLiteral("/loop")), true, 5000, QString());
    EXPECT_EQ(loop.value, QString());
    EXPECT_EQ(loop.status.code(), ErrorCode::OutOfRange) << loop.status.message().toStdString();

    // A redirect to another scheme is refused in the engine's own words.
    for (const QByteArray &target : {QByteArray("ftp://127.0.0.1/x"), QByteArray("file:///etc/hostname")}) {
        SCOPED_TRACE(target.toStdString());
        server.route("/scheme", Redirect(302, target));
        Status problem;
        EXPECT_EQ(Fetched(FetchPage(server.url(QStringLiteral("/scheme")), true, 5000, QString(), {}), problem), QString());
        EXPECT_TRUE(problem.message().startsWith(QStringLiteral("redirect to another scheme refused"))) << problem.message().toStdString();
    }
}

}  // namespace

namespace {

// Random bodies and header texts: the decoders and the cookie scan stay in bounds and
// never put a line break into a cookie.
TEST(RandomInput, DecodersAndCookieScanStayInBounds)
{
    std::mt19937 rng(20161105);
    const char alphabet[] = "Set-Cookie: ;=\r\nab\xC3\xA9\xE4\xB8\xAD\xEF\xBB\xBF";
    for (int round = 0; round < 2000; ++round) {
        const int n = int(rng() % 64);
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes.append(round % 2 ? char(rng() % 256) : alphabet[rng() % (sizeof alphabet - 1)]);
        const QString text = BytesToText(bytes);
        EXPECT_LE(text.size(), bytes.size()) << bytes.toHex().toStdString();
        const QString cookie = CookiesFromHeaders(QString::fromLatin1(bytes));
        EXPECT_FALSE(cookie.contains(u'\r') || cookie.contains(u'\n')) << bytes.toHex().toStdString();
    }
}

}  // namespace
