// The decoding of responses: the charset decision, the strict UTF-8 test, the cookie scan
// of the headers and the decompression of gzip and deflate bodies.
// Input: a first byte choosing the Content-Encoding (0 gzip, 1 deflate, other none), then
// the header text up to the first 0xFF byte, then the body.
#include "collect/content.h"
#include "collect/http.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace lumenra;
    if (size == 0)
        return 0;
    const QByteArray all(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    const qsizetype cut = all.indexOf('\xFF');
    const QString headers = QString::fromLatin1(cut < 0 ? all : all.left(cut));
    const QByteArray body = cut < 0 ? QByteArray() : all.mid(cut + 1);

    // Decoding gives at most one character per byte.
    const QString text = collect::BytesToText(body, headers);
    LUMENRA_FUZZ_REQUIRE(text.size() <= body.size(), "more characters than bytes");
    const QString declared = collect::DeclaredCharset(headers, body);
    for (QChar c : declared)
        LUMENRA_FUZZ_REQUIRE(c.isLower() || c.isDigit() || c == u'-' || c == u'_', declared.toStdString());

    // The strict test agrees with a decoder that replaces every invalid sequence.
    if (collect::IsUtf8Body(body) && !body.startsWith("\xEF\xBB\xBF"))
        LUMENRA_FUZZ_REQUIRE(QString::fromUtf8(body).toUtf8() == body, "taken for UTF-8 but not valid UTF-8");
    if (body.size() >= 3 && QString::fromUtf8(body).toUtf8() == body &&
        std::any_of(body.begin(), body.end(), [](char c) { return uchar(c) >= 0x80; }))
        LUMENRA_FUZZ_REQUIRE(collect::IsUtf8Body(body), "valid UTF-8 not taken for UTF-8");

    const QString cookie = collect::CookiesFromHeaders(headers);
    LUMENRA_FUZZ_REQUIRE(!cookie.contains(u'\r') && !cookie.contains(u'\n'), "a line break in a cookie");

    constexpr qint64 kMax = 1024 * 1024;
    const QByteArray encoding = data[0] == 0 ? "gzip" : data[0] == 1 ? "deflate" : "";
    const Result<QByteArray> decoded = collect::DecodeContent(body, encoding, kMax);
    if (decoded.ok()) {
        LUMENRA_FUZZ_REQUIRE(decoded.value.size() <= kMax, "decompressed over the limit");
        if (encoding.isEmpty())
            LUMENRA_FUZZ_REQUIRE(decoded.value == body, "an identity body changed");
    } else {
        LUMENRA_FUZZ_REQUIRE(!decoded.status.message().isEmpty(), "a failure without a reason");
    }
    return 0;
}
