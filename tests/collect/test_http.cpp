// The request builders and decoders: body decoding, cookies, addresses, the header sets
// of the collection and fixed requests on the wire, refusals and the plain fetch.
#include "base/codec.h"
#include "httpfixture.h"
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
