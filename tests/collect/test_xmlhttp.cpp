// The request control against a local server: completion events, cookies as sent,
// the deadline, the body cap, the address as written, redirects, the proxy setting and
// TLS verification.
#include "httpfixture.h"
#include "../common/testsupport.h"
#include "base/codec.h"

#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace lumenra;
using namespace lumenra::collect;

// A redirecting answer to the given location.
CannedReply Redirect(int status, const QByteArray &location)
{
    CannedReply r;
    r.status = status;
    r.reason = "Moved";
    r.headers = {{"Location", location}};
    return r;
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
