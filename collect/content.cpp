// Undoing the Content-Encoding of a response body with zlib (gzip members, zlib and raw
// deflate), within the decoded-size limit.
#include "collect/content.h"

#include <zlib.h>

#include <limits>

namespace lumenra::collect {

namespace {

constexpr int kGzipWindow = 16 + MAX_WBITS;
constexpr int kZlibWindow = MAX_WBITS;
constexpr int kRawWindow = -MAX_WBITS;

Status Broken(const QString &why) { return Status::BadFormat(QStringLiteral("compressed response"), why); }

// One pass of inflate with the given window over the whole body. consumed receives how
// many input bytes the stream took (gzip members after it are the caller's).
Status Inflate(QByteArrayView in, int windowBits, qint64 maxBytes, QByteArray &out, qsizetype &consumed)
{
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK)
        return Broken(QStringLiteral("the decompressor could not start"));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    constexpr qsizetype kStep = 64 * 1024;
    int rc = Z_OK;
    while (rc == Z_OK) {
        const qsizetype had = out.size();
        if (had >= maxBytes) {
            // One byte more than allowed tells a body that is exactly the limit from a larger one.
            out.resize(had + 1);
        } else {
            out.resize(had + std::min<qsizetype>(kStep, maxBytes - had + 1));
        }
        z.next_out = reinterpret_cast<Bytef *>(out.data() + had);
        z.avail_out = static_cast<uInt>(out.size() - had);
        rc = inflate(&z, Z_NO_FLUSH);
        out.resize(out.size() - z.avail_out);
        if (out.size() > maxBytes) {
            inflateEnd(&z);
            return Status::OutOfRange(
                QStringLiteral("compressed response"),
                QStringLiteral("the response is larger than %1 bytes when decompressed").arg(maxBytes));
        }
        if (rc == Z_BUF_ERROR && z.avail_in == 0)
            break;  // the input ended before the stream did
        if (rc == Z_BUF_ERROR)
            rc = Z_OK;  // more room was needed
    }
    consumed = in.size() - z.avail_in;
    inflateEnd(&z);
    if (rc == Z_STREAM_END)
        return Status::Ok();
    if (rc == Z_OK || rc == Z_BUF_ERROR)
        return Broken(QStringLiteral("the compressed body ends before its stream does (cut short)"));
    return Broken(
        QStringLiteral("the compressed body is not valid (%1)").arg(QString::fromLatin1(z.msg ? z.msg : "?")));
}

}  // namespace

Result<QByteArray> DecodeContent(QByteArrayView body, QByteArrayView encoding, qint64 maxBytes)
{
    const QByteArray e = encoding.trimmed().toByteArray().toLower();
    if (e.isEmpty() || e == "identity") {
        if (body.size() > maxBytes)
            return Status::OutOfRange(QStringLiteral("response"),
                                      QStringLiteral("the response is larger than %1 bytes").arg(maxBytes));
        return body.toByteArray();
    }
    // zlib counts its input in 32-bit units; bodies are far below that.
    if (body.size() > std::numeric_limits<uInt>::max())
        return Status::OutOfRange(QStringLiteral("compressed response"), QStringLiteral("the response is too large"));
    QByteArray out;
    if (e == "gzip" || e == "x-gzip") {
        qsizetype at = 0;
        do {
            qsizetype consumed = 0;
            const Status s = Inflate(body.sliced(at), kGzipWindow, maxBytes, out, consumed);
            if (!s.ok())
                return s;
            at += consumed;
            // Another member follows only with its magic bytes.
        } while (at + 1 < body.size() && uchar(body[at]) == 0x1F && uchar(body[at + 1]) == 0x8B);
        if (at != body.size())
            return Broken(QStringLiteral("bytes follow the end of the compressed body"));
        return out;
    }
    if (e == "deflate") {
        qsizetype consumed = 0;
        Status s = Inflate(body, kZlibWindow, maxBytes, out, consumed);
        if (s.IsBadFormat() && out.isEmpty()) {
            out.clear();
            s = Inflate(body, kRawWindow, maxBytes, out, consumed);
        }
        if (!s.ok())
            return s;
        if (consumed != body.size())
            return Broken(QStringLiteral("bytes follow the end of the compressed body"));
        return out;
    }
    return Broken(QStringLiteral("content encoding not supported: ") + QString::fromLatin1(e));
}

}  // namespace lumenra::collect
