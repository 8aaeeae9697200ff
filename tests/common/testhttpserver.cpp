#include "testhttpserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace lumenra::testing {

namespace {

QByteArray ReadResource(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint32 Crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void AppendLe32(QByteArray &out, quint32 v)
{
    for (int k = 0; k < 4; ++k)
        out.append(char((v >> (8 * k)) & 0xFF));
}

}  // namespace

QByteArray Compressed(const QByteArray &body, CannedReply::Encoding encoding)
{
    // qCompress gives a 4-byte length, then a zlib stream: 2 bytes of header, raw
    // deflate data, 4 bytes of Adler-32.
    const QByteArray zlib = qCompress(body, 6).mid(4);
    const QByteArray raw = zlib.mid(2, zlib.size() - 6);
    switch (encoding) {
    case CannedReply::Encoding::Identity: return body;
    case CannedReply::Encoding::Deflate: return zlib;
    case CannedReply::Encoding::RawDeflate: return raw;
    case CannedReply::Encoding::Gzip: break;
    }
    QByteArray gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    gz += raw;
    AppendLe32(gz, Crc32(body));
    AppendLe32(gz, quint32(body.size()));
    return gz;
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<QByteArray> RecordedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &h : headers)
        names.append(h.first);
    return names;
}

TestHttpServer::TestHttpServer(QObject *parent) : QTcpServer(parent) {}

TestHttpServer::~TestHttpServer() { close(); }

QByteArray TestHttpServer::CertificatePem()
{
    return ReadResource(QStringLiteral(":/fixtures/test_server_cert.pem"));
}

bool TestHttpServer::start(bool tls)
{
    tls_ = tls;
    return listen(QHostAddress(QHostAddress::LocalHost), 0);
}

QString TestHttpServer::url(const QString &path) const { return urlOnHost(QStringLiteral("127.0.0.1"), path); }

QString TestHttpServer::urlOnHost(const QString &host, const QString &path) const
{
    return QString::fromLatin1(tls_ ? "https://" : "http://") + host + u':' + QString::number(serverPort()) + path;
}

void TestHttpServer::route(const QByteArray &pathOrTarget, const CannedReply &reply) { routes_.insert(pathOrTarget, reply); }

bool TestHttpServer::waitForRequests(int n, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (requests_.size() < n && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return requests_.size() >= n;
}

void TestHttpServer::incomingConnection(qintptr handle)
{
    QTcpSocket *socket = nullptr;
    if (tls_) {
            auto *ssl = new QSslSocket(this);
        if (!ssl->setSocketDescriptor(handle)) {
            delete ssl;
            return;
        }
        ssl->setLocalCertificate(QSslCertificate(ReadResource(QStringLiteral(":/fixtures/test_server_cert.pem")), QSsl::Pem));
        ssl->setPrivateKey(QSslKey(ReadResource(QStringLiteral(":/fixtures/test_server_key.pem")), QSsl::Rsa, QSsl::Pem));
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);  // the server asks no client certificate
        ssl->startServerEncryption();
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        buffers_.remove(socket);
        socket->deleteLater();
    });
}

void TestHttpServer::onReadable(QTcpSocket *socket)
{
    QByteArray &buf = buffers_[socket];
    buf.append(socket->readAll());
    for (;;) {
        const qsizetype headEnd = buf.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        RecordedRequest r;
        const QList<QByteArray> lines = buf.left(headEnd).split('\n');
        r.requestLine = lines.value(0).trimmed();
        const QList<QByteArray> parts = r.requestLine.split(' ');
        r.method = parts.value(0);
        r.target = parts.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QByteArray line = lines[i];
            if (line.endsWith('\r'))
                line.chop(1);
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon);
            const QByteArray value = line.mid(colon + 1).trimmed();
            r.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        const qsizetype total = headEnd + 4 + length;
        if (buf.size() < total)
            return;
        r.body = buf.mid(headEnd + 4, length);
        buf.remove(0, total);
        requests_.append(r);
        emit requestRecorded();
        answer(socket, r);
    }
}

void TestHttpServer::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    const QByteArray path = request.target.left(request.target.indexOf('?') < 0 ? request.target.size()
                                                                                  : request.target.indexOf('?'));
    CannedReply reply;
    if (routes_.contains(request.target)) {
        reply = routes_.value(request.target);
    } else if (routes_.contains(path)) {
        reply = routes_.value(path);
    } else {
        reply.status = 404;
        reply.reason = "Not Found";
        reply.body = "not found";
    }
    if (reply.mode == CannedReply::Mode::Stall)
        return;

    if (!reply.raw.isEmpty()) {
        socket->write(reply.raw);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    for (const auto &h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    static const char *const kEncodingNames[] = {"", "gzip", "deflate", "deflate"};
    if (reply.encoding != CannedReply::Encoding::Identity) {
        reply.body = Compressed(reply.body, reply.encoding);
        head += QByteArray("Content-Encoding: ") + kEncodingNames[int(reply.encoding)] + "\r\n";
    }
    if (reply.cutAfter >= 0)
        reply.body.truncate(reply.cutAfter);
    if (reply.chunked) {
        QByteArray chunks;
        int index = 0;
        for (qsizetype at = 0; at < reply.body.size(); at += reply.chunkBytes, ++index) {
            const QByteArray chunk = reply.body.mid(at, reply.chunkBytes);
            const QByteArray size = index == 1 && !reply.badChunkSize.isEmpty() ? reply.badChunkSize
                                                                                 : QByteArray::number(chunk.size(), 16);
            chunks += size + "\r\n" + chunk + "\r\n";
        }
        chunks += "0\r\n\r\n";
        reply.body = chunks;
        head += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    } else {
        const qsizetype length = reply.announcedLength >= 0 ? reply.announcedLength : reply.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    }

    if (reply.mode == CannedReply::Mode::Normal) {
        socket->write(head + reply.body);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    socket->write(head);
    QPointer<QTcpSocket> guard(socket);
    auto *timer = new QTimer(this);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, this, [guard, timer, sent, reply] {
        if (!guard || *sent >= reply.body.size()) {
            timer->deleteLater();
            if (guard)
                guard->disconnectFromHost();
            return;
        }
        guard->write(reply.body.mid(*sent, reply.trickleBytes));
        *sent += reply.trickleBytes;
    });
    timer->start(reply.trickleIntervalMs);
}

}  // namespace lumenra::testing
