// Compressed, chunked and malformed response bodies through the control: what the
// content decoding accepts and what fails the request.
#include "httpfixture.h"
#include "../common/testsupport.h"

#include <gtest/gtest.h>

namespace {

using namespace lumenra;
using namespace lumenra::collect;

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

}  // namespace
