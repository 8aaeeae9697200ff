#pragma once
// uXMLHTTP: an invisible request control over QNetworkAccessManager. A request is opened,
// given headers and sent; a 10 ms poll timer watches it on the caller's thread, raises
// readyStateChange on every tick and dateArrived once when a response with status 200
// is complete. The control also carries four string slots its owner uses freely.
//
// Transport: HTTP/1.1 only, no cookie jar (only an explicit Cookie header is sent), no
// cache, Qt's default TLS peer verification, redirects followed (up to kMaxRedirects,
// never from https to http, Host set for the target, the Cookie header dropped when the
// target is another site). Every request has an overall deadline; past it the request is aborted. A body
// larger than NetworkConfig::maxBodyBytes (kMaxResponseBytes, 32 MB), raw or decoded,
// fails the request, and so does any fault of the reply other than an HTTP error status:
// a body that differs from its Content-Length, a compressed body that is broken or cut
// short, a header block over 256 KiB. A "%" that starts no escape is sent as "%25"; the
// escapes of the address go out as written.
#include "base/result.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace lumenra::collect {

inline constexpr int kRequestDeadlineMs = 10000;               // overall time allowed for one request
inline constexpr qint64 kMaxResponseBytes = 32 * 1024 * 1024;  // larger bodies count as failed
inline constexpr int kPollIntervalMs = 10;                     // tmrReader
inline constexpr int kMaxRedirects = 20;                       // more fail the request

// Limits and trust of every request a control sends.
struct NetworkConfig {
    int deadlineMs = kRequestDeadlineMs;      // overall deadline (tests shorten it)
    QByteArray extraCaPem;                    // certificates trusted besides the system's (tests)
    qint64 maxBodyBytes = kMaxResponseBytes;  // larger bodies fail (the benchmark raises it)
    // [网络] 代理 of the settings: "" follows the system's settings (http_proxy and
    // https_proxy, no_proxy, or those of Windows), "none" goes direct, anything else is
    // an HTTP proxy "host:port" (an "http://" in front allowed).
    QString proxy;
};

// The proxy setting as the transport takes it; an unusable "host:port" gives nothing.
std::optional<QNetworkProxy> ProxyOf(const QString &setting);

// The string slots of one control, owned by the caller and changed only by it.
struct XmlHttpSlots {
    QString cookies;  // cookies
    QString history;  // 历史数据: decoded response of the last completed request
    QString post;     // 帖子
    QString account;  // 账号
};

// ReadyState values, as the transport reports them.
enum ReadyStateValue : qint32 {
    kUnsent = 0,     // created, reset or aborted
    kOpened = 1,     // Open_ called, not sent
    kSent = 2,       // sent, waiting for the response
    kReceiving = 3,  // part of the body arrived
    kDone = 4,       // complete (any status) or failed
};

class XmlHttp : public QObject {
    Q_OBJECT

public:
    explicit XmlHttp(QObject *parent = nullptr);
    ~XmlHttp() override;

    XmlHttpSlots &strings() { return strings_; }
    const XmlHttpSlots &strings() const { return strings_; }

    // GetCookie: the cookie pieces of the Set-Cookie headers of the last response and of
    // the redirects that led to it.
    QString getCookie() const;
    // 重置: drops the current request; the timer and the slots stay as they are.
    void reset();
    // Open_: method in upper case; async = poll with the timer after Send_.
    void open(const QString &method, const QString &url, bool async);
    // SetRequestHeader: headers go out in the order set; a repeated name replaces. A
    // name or value holding CR, LF or NUL refuses the whole request: Send_ sends nothing.
    void setRequestHeader(const QString &name, const QString &value);
    // Send_: sends the body (UTF-8) of the opened request.
    void send(const QByteArray &body);
    // Abort_: stops the poll timer and aborts the transport.
    void abort();

    qint32 readyState() const { return readyState_; }
    qint32 status() const { return status_; }
    QString statusText() const { return statusText_; }
    QString getResponseHeader(const QString &name) const;
    // "Name: value" lines joined by CR LF, in the order received (one per Set-Cookie).
    QString getAllResponseHeaders() const;
    QByteArray responseBody() const { return body_; }
    QString responseText() const;   // UTF-8 rendering of the body
    QString responseText2() const;  // the body decoded by BytesToText

    // Why the last request failed (readyState 4, status 0, no body), ok while it has not:
    // NetworkError for a transport fault or the deadline, OutOfRange for an oversized body
    // or header block or too many redirects, Refused for a refused header or redirect,
    // BadAddress for an invalid address, BadFormat for a body that differs from its
    // Content-Length or a broken compressed body, NotConfigured for an unusable proxy
    // setting. The detail names the address (without its query), for the caller's report.
    const Status &failure() const { return failure_; }
    bool failed() const { return !failure_.ok(); }
    QString failureText() const { return failure_.detail(); }
    bool pollTimerActive() const { return pollTimer_.isActive(); }

    void setConfig(const NetworkConfig &config) { config_ = config; }
    const NetworkConfig &config() const { return config_; }

signals:
    void dateArrived();       // OnDateArrived: complete with status 200, raised once
    void readyStateChange();  // OnReadyStateChange: every poll tick

private:
    void onPoll();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void onDeadline();
    void onRedirected(const QUrl &target);
    // The phases of following a redirect: the request headers for the target, the
    // cookies the redirect set, the request started again at the target.
    QList<QPair<QByteArray, QByteArray>> headersFor(const QUrl &from, const QUrl &to, bool toGet) const;
    void addRedirectCookies(const QUrl &from, const QUrl &to, QList<QPair<QByteArray, QByteArray>> &headers);
    void restartAt(const QUrl &to);
    bool issue();
    void fail(ErrorCode code, const QString &why);
    void dropReply();

    XmlHttpSlots strings_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    QNetworkReply *reply_ = nullptr;
    QTimer pollTimer_;
    QTimer deadlineTimer_;
    NetworkConfig config_;
    bool refused_ = false;  // a header of the opened request was refused

    QString method_;
    QString urlText_;  // the address as given to open
    QUrl url_;
    bool async_ = false;
    QByteArray requestBody_;
    int redirects_ = 0;
    QList<QPair<QByteArray, QByteArray>> requestHeaders_;

    qint32 readyState_ = kUnsent;
    qint32 status_ = 0;
    QString statusText_;
    QList<QPair<QByteArray, QByteArray>> responseHeaders_;
    QString redirectCookies_;  // "Set-Cookie: ..." lines of the redirects followed

    QByteArray body_;
    Status failure_;
};

}  // namespace lumenra::collect
