// The request control uXMLHTTP on QNetworkAccessManager: one request at a time with its
// poll timer, deadline, body cap, redirects and the reasons a request failed.
#include "xmlhttp.h"

#include "base/codec.h"
#include "base/textops.h"
#include "collect/content.h"
#include "collect/http.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cctype>

namespace lumenra::collect {

namespace {

// A header value's bytes: a character up to U+00FF is its ISO-8859-1 byte (HTTP's own
// charset for header text, and how response headers are read here, so a cookie goes back
// byte for byte), any other character is UTF-8 (Chinese text a rule holds).
QByteArray HeaderBytes(const QString &value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        if (c <= 0xFF) {
            out.append(char(c));
            continue;
        }
        // A surrogate pair is one character.
        const qsizetype n =
            QChar::isHighSurrogate(c) && i + 1 < value.size() && value.at(i + 1).isLowSurrogate() ? 2 : 1;
        out.append(QStringView(value).sliced(i, n).toUtf8());
        i += n - 1;
    }
    return out;
}

// A jar that keeps nothing and offers nothing: only the Cookie header a caller sets
// goes out.
class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// Errors of the connection or the protocol, as against an HTTP error status that came
// with its page (Qt reports 400 as an invalid operation, other statuses as content or
// server errors): the body of such a reply is incomplete or was never fetched.
bool IsTransportError(QNetworkReply::NetworkError e)
{
    const bool connection = e > QNetworkReply::NoError && e < QNetworkReply::ProxyConnectionRefusedError;
    return connection || e == QNetworkReply::ProtocolUnknownError || e == QNetworkReply::ProtocolFailure;
}

// The address with every "%" that does not start an escape of two hex digits written
// as "%25". The parser would otherwise encode every "%" of the address again once it
// meets a single lone one.
QString EscapeLonePercents(const QString &url)
{
    QString out;
    out.reserve(url.size());
    for (qsizetype i = 0; i < url.size(); ++i) {
        out += url[i];
        if (url[i] != u'%')
            continue;
        const auto hex = [](QChar c) { return std::isxdigit(c.unicode() < 0x80 ? int(c.unicode()) : 0) != 0; };
        const bool escape = i + 2 < url.size() && hex(url[i + 1]) && hex(url[i + 2]);
        if (!escape)
            out += QStringLiteral("25");
    }
    return out;
}

// A response header block larger than this fails the request.
constexpr qsizetype kMaxHeaderBytes = 256 * 1024;

// The status an HTTP error reply of Qt stands for: the page came, with that status.
bool IsStatusError(QNetworkReply::NetworkError e, int status)
{
    return status >= 400 && e != QNetworkReply::NoError && !IsTransportError(e);
}

// Why a redirect may not be followed: from https to anything else, to a scheme other than
// http or https, or past kMaxRedirects (redirects counts this one).
Status RedirectRefusal(const QUrl &from, const QUrl &to, int redirects)
{
    if (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return Status::Refused({}, QStringLiteral("redirect from https to %1 refused").arg(to.scheme()));
    if (to.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
        to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return Status::Refused({}, QStringLiteral("redirect to another scheme refused"));
    if (redirects > kMaxRedirects)
        return Status::OutOfRange({}, QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
    return Status::Ok();
}

}  // namespace

std::optional<QNetworkProxy> ProxyOf(const QString &setting)
{
    const QString s = setting.trimmed();
    if (s.isEmpty())
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    if (s.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const QUrl url(s.contains(QLatin1String("://")) ? s : QStringLiteral("http://") + s, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0 ||
        url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), quint16(url.port()), url.userName(), url.password());
}

XmlHttp::XmlHttp(QObject *parent) : QObject(parent), manager_(std::make_unique<QNetworkAccessManager>())
{
    // The default proxy of a manager is the system's (environment on Unix, the user's
    // settings on Windows); set once for the process.
    static const bool systemProxy = [] {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return true;
    }();
    (void)systemProxy;
    manager_->setCookieJar(new NoCookieJar(manager_.get()));
    manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    pollTimer_.setInterval(kPollIntervalMs);
    connect(&pollTimer_, &QTimer::timeout, this, &XmlHttp::onPoll);
    deadlineTimer_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early and cut off a server that answers in time.
    deadlineTimer_.setTimerType(Qt::PreciseTimer);
    connect(&deadlineTimer_, &QTimer::timeout, this, &XmlHttp::onDeadline);
    // The poll timer runs from creation; it stops at the first completion.
    pollTimer_.start();
}

XmlHttp::~XmlHttp()
{
    pollTimer_.stop();
    dropReply();
}

void XmlHttp::dropReply()
{
    deadlineTimer_.stop();
    if (reply_) {
        QNetworkReply *r = reply_;
        reply_ = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void XmlHttp::reset()
{
    dropReply();
    readyState_ = kUnsent;
    status_ = 0;
    statusText_.clear();
    responseHeaders_.clear();
    redirectCookies_.clear();
    body_.clear();
    failure_ = Status::Ok();
    refused_ = false;
    requestHeaders_.clear();
}

void XmlHttp::open(const QString &method, const QString &url, bool async)
{
    reset();
    method_ = method.toUpper();
    urlText_ = url;
    url_ = QUrl(EscapeLonePercents(url), QUrl::TolerantMode);
    async_ = async;
    readyState_ = kOpened;
}

void XmlHttp::setRequestHeader(const QString &name, const QString &value)
{
    // UTF-8 bytes hold CR, LF or NUL exactly where the text does.
    if (name.isEmpty() || HoldsLineBreak(name) || HoldsLineBreak(value)) {
        refused_ = true;
        return;
    }
    const QByteArray n = name.toUtf8();
    const QByteArray v = HeaderBytes(value);
    for (auto &h : requestHeaders_) {
        if (h.first.compare(n, Qt::CaseInsensitive) == 0) {
            h.second = v;
            return;
        }
    }
    requestHeaders_.append({n, v});
}

void XmlHttp::send(const QByteArray &body)
{
    if (readyState_ != kOpened)
        return;
    if (refused_ || !url_.isValid()) {
        // Nothing goes out; the request ends as failed so that no wait hangs on it.
        if (refused_)
            fail(ErrorCode::Refused, QStringLiteral("a header name or value holds CR, LF or NUL; nothing was sent"));
        else
            fail(ErrorCode::BadAddress, QStringLiteral("not a valid address: ") + urlText_);
        return;
    }
    body_.clear();
    requestBody_ = body;
    redirects_ = 0;
    if (!issue())
        return;
    readyState_ = kSent;
    deadlineTimer_.start(config_.deadlineMs < 0 ? 0 : config_.deadlineMs);

    if (async_) {
        pollTimer_.start();
        return;
    }
    // A synchronous send returns when the response is complete or has failed.
    pollTimer_.stop();
    QEventLoop loop;
    while (readyState_ == kSent || readyState_ == kReceiving)
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool XmlHttp::issue()
{
    const std::optional<QNetworkProxy> proxy = ProxyOf(config_.proxy);
    if (!proxy) {
        fail(ErrorCode::NotConfigured,
             QStringLiteral("the proxy setting is no \"host:port\", \"none\" or empty: ") + config_.proxy);
        return false;
    }
    manager_->setProxy(*proxy);
    QNetworkRequest request(url_);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed here (onRedirected), so that Host and Cookie fit the target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    bool haveType = false;
    for (const auto &h : requestHeaders_) {
        request.setRawHeader(h.first, h.second);
        haveType = haveType || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    // A body without a type goes out as a form, the transport's default (set here so
    // that Qt does not warn about it).
    if (method_ != QLatin1String("GET") && !haveType)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    // The compressions are undone here (DecodeContent), not by the transport, so that a
    // body that breaks off is seen and the size limit counts decoded bytes.
    if (!request.hasRawHeader("Accept-Encoding"))
        request.setRawHeader("Accept-Encoding", kAcceptedEncodings);
    if (!config_.extraCaPem.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = tls.caCertificates();
        cas.append(QSslCertificate::fromData(config_.extraCaPem, QSsl::Pem));
        tls.setCaCertificates(cas);
        request.setSslConfiguration(tls);
    }

    if (method_ == QLatin1String("GET"))
        reply_ = manager_->get(request);
    else if (method_ == QLatin1String("POST"))
        reply_ = manager_->post(request, requestBody_);
    else
        reply_ = manager_->sendCustomRequest(request, method_.toLatin1(), requestBody_);
    if (!reply_) {
        fail(ErrorCode::NetworkError, QStringLiteral("the request could not be started"));
        return false;
    }
    connect(reply_, &QNetworkReply::metaDataChanged, this, &XmlHttp::onMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &XmlHttp::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &XmlHttp::onFinished);
    connect(reply_, &QNetworkReply::redirected, this, &XmlHttp::onRedirected);
    return true;
}

void XmlHttp::onRedirected(const QUrl &target)
{
    if (!reply_)
        return;
    const QUrl from = url_;
    const QUrl to = from.resolved(target);
    if (const Status refusal = RedirectRefusal(from, to, ++redirects_); !refusal.ok()) {
        fail(refusal.code(), refusal.detail());
        return;
    }
    // 301, 302 and 303 turn a request with a body into a GET, as browsers do.
    const int code = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool toGet =
        code != 307 && code != 308 && method_ != QLatin1String("GET") && method_ != QLatin1String("HEAD");
    QList<QPair<QByteArray, QByteArray>> headers = headersFor(from, to, toGet);
    addRedirectCookies(from, to, headers);
    requestHeaders_ = headers;
    if (toGet) {
        method_ = QStringLiteral("GET");
        requestBody_.clear();
    }
    restartAt(to);
}

QList<QPair<QByteArray, QByteArray>> XmlHttp::headersFor(const QUrl &from, const QUrl &to, bool toGet) const
{
    QList<QPair<QByteArray, QByteArray>> headers;
    for (const auto &h : std::as_const(requestHeaders_)) {
        if (h.first.compare("Host", Qt::CaseInsensitive) == 0) {
            headers.append({h.first, HostHeaderOf(to).toUtf8()});
            continue;
        }
        // The cookie belongs to the site that asked for it.
        if (h.first.compare("Cookie", Qt::CaseInsensitive) == 0 && !SameCookieSite(from.host(), to.host()))
            continue;
        if (toGet && (h.first.compare("content-length", Qt::CaseInsensitive) == 0 ||
                      h.first.compare("Content-Type", Qt::CaseInsensitive) == 0))
            continue;
        headers.append(h);
    }
    return headers;
}

void XmlHttp::addRedirectCookies(const QUrl &from, const QUrl &to, QList<QPair<QByteArray, QByteArray>> &headers)
{
    // Cookies the redirect sets (a login that answers 302) count for the request, and go
    // on to the target when it is of the same site.
    QString setCookies;
    for (const auto &h : reply_->rawHeaderPairs())
        if (h.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            for (const QByteArray &v : h.second.split('\n'))
                setCookies += QStringLiteral("Set-Cookie: ") + QString::fromLatin1(v) + QStringLiteral("\r\n");
    redirectCookies_ += setCookies;
    const QString fresh = CookiesFromHeaders(setCookies);
    if (fresh.isEmpty() || !SameCookieSite(from.host(), to.host()))
        return;
    bool merged = false;
    for (auto &h : headers) {
        if (h.first.compare("Cookie", Qt::CaseInsensitive) == 0) {
            h.second += HeaderBytes(fresh);
            merged = true;
        }
    }
    if (!merged)
        headers.append({QByteArray("Cookie"), HeaderBytes(fresh)});
}

void XmlHttp::restartAt(const QUrl &to)
{
    QNetworkReply *old = reply_;
    reply_ = nullptr;
    old->disconnect(this);
    old->abort();
    old->deleteLater();
    url_ = to;
    status_ = 0;
    statusText_.clear();
    responseHeaders_.clear();
    body_.clear();
    (void)issue();  // the overall deadline keeps running across redirects
}

void XmlHttp::abort()
{
    pollTimer_.stop();
    dropReply();
    readyState_ = kUnsent;
}

void XmlHttp::onMetaData()
{
    if (!reply_)
        return;
    status_ = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    statusText_ = QString::fromLatin1(reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    responseHeaders_.clear();
    qsizetype headerBytes = 0;
    for (const auto &h : reply_->rawHeaderPairs())
        headerBytes += h.first.size() + h.second.size() + 4;
    if (headerBytes > kMaxHeaderBytes) {
        fail(ErrorCode::OutOfRange,
             QStringLiteral("the response headers are larger than %1 bytes").arg(kMaxHeaderBytes));
        return;
    }
    for (const auto &h : reply_->rawHeaderPairs()) {
        // Qt joins repeated Set-Cookie headers with LF: one line each again.
        if (h.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0) {
            for (const QByteArray &v : h.second.split('\n'))
                responseHeaders_.append({h.first, v});
        } else {
            responseHeaders_.append(h);
        }
    }
}

void XmlHttp::onReadyRead()
{
    if (!reply_)
        return;
    body_.append(reply_->readAll());
    if (body_.size() > config_.maxBodyBytes) {
        fail(ErrorCode::OutOfRange, QStringLiteral("the response is larger than %1 bytes").arg(config_.maxBodyBytes));
        return;
    }
    readyState_ = kReceiving;
}

void XmlHttp::onFinished()
{
    if (!reply_)
        return;
    onMetaData();
    if (!reply_)
        return;  // the headers were refused
    body_.append(reply_->readAll());
    const QVariant code = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (body_.size() > config_.maxBodyBytes) {
        fail(ErrorCode::OutOfRange, QStringLiteral("the response is larger than %1 bytes").arg(config_.maxBodyBytes));
        return;
    }
    const QNetworkReply::NetworkError error = reply_->error();
    const int status = code.toInt();
    if (error == QNetworkReply::ProtocolUnknownError && status >= 300 && status < 400) {
        fail(ErrorCode::Refused, QStringLiteral("redirect to another scheme refused"));
        return;
    }
    if (!code.isValid() || IsTransportError(error) ||
        (error != QNetworkReply::NoError && !IsStatusError(error, status))) {
        // No HTTP answer at all (refused connection, TLS failure, reset, aborted), one
        // whose body broke off before its announced end, or any other fault of the
        // reply; only an HTTP error status comes with a page of its own.
        fail(ErrorCode::NetworkError, reply_->errorString());
        return;
    }
    // A body shorter or longer than its Content-Length is not the page the server meant.
    const bool bodyless =
        method_ == QLatin1String("HEAD") || status == 204 || status == 304 || (status >= 100 && status < 200);
    const QString length = getResponseHeader(QStringLiteral("Content-Length")).trimmed();
    const bool chunked =
        getResponseHeader(QStringLiteral("Transfer-Encoding")).contains(QLatin1String("chunked"), Qt::CaseInsensitive);
    if (!bodyless && !chunked && !length.isEmpty()) {
        bool ok = false;
        const qint64 announced = length.toLongLong(&ok);
        if (!ok || announced != body_.size()) {
            fail(ErrorCode::BadFormat,
                 QStringLiteral("the body has %1 bytes, its Content-Length says %2").arg(body_.size()).arg(length));
            return;
        }
    }
    const QString encoding = getResponseHeader(QStringLiteral("Content-Encoding"));
    if (!bodyless && !body_.isEmpty() && !encoding.isEmpty()) {
        Result<QByteArray> decoded = DecodeContent(body_, encoding.toLatin1(), config_.maxBodyBytes);
        if (!decoded.ok()) {
            fail(decoded.status.code(), decoded.status.detail());
            return;
        }
        body_ = std::move(decoded.value);
    }
    deadlineTimer_.stop();
    QNetworkReply *r = reply_;
    reply_ = nullptr;
    r->disconnect(this);
    r->deleteLater();
    readyState_ = kDone;
}

void XmlHttp::onDeadline()
{
    fail(ErrorCode::NetworkError, QStringLiteral("no answer within %1 ms").arg(config_.deadlineMs));
}

void XmlHttp::fail(ErrorCode code, const QString &why)
{
    failure_ = Status::Error(
        code, {}, why + QStringLiteral(" (") + url_.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery) + u')');
    dropReply();
    status_ = 0;
    statusText_.clear();
    responseHeaders_.clear();
    body_.clear();
    readyState_ = kDone;
}

void XmlHttp::onPoll()
{
    emit readyStateChange();
    if (readyState_ == kDone) {
        // Polling ends at completion whatever the status; only 200 is an arrival.
        pollTimer_.stop();
        if (status_ == 200 && failure_.ok())
            emit dateArrived();
    }
}

QString XmlHttp::getResponseHeader(const QString &name) const
{
    const QByteArray n = name.toUtf8();
    for (const auto &h : responseHeaders_)
        if (h.first.compare(n, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(h.second);
    return {};
}

QString XmlHttp::getAllResponseHeaders() const
{
    QStringList lines;
    lines.reserve(responseHeaders_.size());
    for (const auto &h : responseHeaders_)
        lines.append(QString::fromLatin1(h.first) + QStringLiteral(": ") + QString::fromLatin1(h.second));
    return lines.join(QStringLiteral("\r\n"));
}

QString XmlHttp::getCookie() const { return CookiesFromHeaders(redirectCookies_ + getAllResponseHeaders()); }

QString XmlHttp::responseText() const
{
    const QString type = getResponseHeader(QStringLiteral("Content-Type")).toLower();
    if (type.contains(QLatin1String("charset=gb")))
        return codec::Decode(body_);
    return DecodeAs(body_, u"UTF-8");
}

QString XmlHttp::responseText2() const { return BytesToText(body_, getResponseHeader(QStringLiteral("Content-Type"))); }

}  // namespace lumenra::collect
