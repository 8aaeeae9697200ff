#pragma once
// An HTTP/1.1 server on 127.0.0.1 for the tests, in the test's own process and event
// loop: it records every request exactly as it came (request line, headers in order,
// body) and answers from a table of canned replies, which may stall or trickle.
// The TLS variant serves the test certificate of tests/common/fixtures.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace lumenra::testing {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct RecordedRequest {
    QByteArray requestLine;  // "GET /path?x=1 HTTP/1.1"
    QByteArray method;
    QByteArray target;       // path and query as sent
    HeaderList headers;      // in the order received, names as spelled
    QByteArray body;

    // The value of the first header of that name (any letter case); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    QList<QByteArray> headerNames() const;
};

struct CannedReply {
    enum class Mode {
        Normal,   // the whole answer at once
        Stall,    // read the request, never answer
        Trickle,  // the head at once, then the body a few bytes at a time
    };
    int status = 200;
    QByteArray reason = "OK";
    HeaderList headers;       // sent in this order, before Content-Length
    QByteArray body;
    Mode mode = Mode::Normal;
    int trickleIntervalMs = 50;
    int trickleBytes = 1;
    // Content-Length announced instead of the body's size; a larger figure makes the
    // server close the connection with the body cut short.
    qsizetype announcedLength = -1;

    // How the body goes over the wire, as real servers send it: compressed (with its
    // Content-Encoding header), cut after cutAfter bytes of the encoded body (with a
    // Content-Length that fits what is sent), in chunks of chunkBytes
    // (Transfer-Encoding: chunked, no Content-Length; badChunkSize, when set, is
    // written as the size line of the second chunk, the chunk itself as usual).
    enum class Encoding { Identity, Gzip, Deflate, RawDeflate };
    Encoding encoding = Encoding::Identity;
    qsizetype cutAfter = -1;
    bool chunked = false;
    qsizetype chunkBytes = 1024;
    QByteArray badChunkSize;
    // When set, sent as the whole answer instead of the above (then the connection closes).
    QByteArray raw;
};

// The body as gzip, zlib (deflate) or raw deflate data, as a server compresses it.
QByteArray Compressed(const QByteArray &body, CannedReply::Encoding encoding);

class TestHttpServer : public QTcpServer {
    Q_OBJECT

public:
    explicit TestHttpServer(QObject *parent = nullptr);
    ~TestHttpServer() override;

    // Listens on 127.0.0.1 on a free port; tls: serve the test certificate.
    bool start(bool tls = false);
    // "http://127.0.0.1:port" + path (https:// for the TLS variant).
    QString url(const QString &path) const;
    QString urlOnHost(const QString &host, const QString &path) const;

    // The reply for a path (without query) or a full target (with query); a target
    // match wins. Unknown paths get 404 "not found".
    void route(const QByteArray &pathOrTarget, const CannedReply &reply);

    const QList<RecordedRequest> &requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    // Waits (processing events) until at least n requests arrived or the time is up.
    bool waitForRequests(int n, int timeoutMs = 5000);

    // PEM text of the test certificate, for a client that should trust it.
    static QByteArray CertificatePem();

signals:
    void requestRecorded();

protected:
    void incomingConnection(qintptr handle) override;

private:
    void onReadable(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);

    bool tls_ = false;
    QHash<QByteArray, CannedReply> routes_;
    QList<RecordedRequest> requests_;
    QHash<QTcpSocket *, QByteArray> buffers_;
};

}  // namespace lumenra::testing
