// The collection requests as built and sent: body decoding, the cookies and Host of a
// response or address, the address check, the cookie site rule, the asynchronous senders
// and the plain fetch.
#include "http.h"

#include "base/codec.h"
#include "base/textops.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QStringList>

#include <cctype>

namespace lumenra::collect {

namespace {

bool InFlight(const XmlHttp &control)
{
    const qint32 s = control.readyState();
    return s == kSent || s == kReceiving;
}

void ClearAnswer(XmlHttp &control)
{
    control.strings().history.clear();
    control.strings().cookies.clear();
}

Status RefusedAddress(const QString &address)
{
    return Status::BadAddress({},
                              QStringLiteral("refused address (only http:// and https:// are fetched): ") + address);
}

Status StillUnderWay() { return Status::Busy({}, QStringLiteral("a request is still under way; nothing was sent")); }

// Second-level labels under which country domains register names ("sina.com.cn").
bool IsGenericSecondLevel(QStringView label)
{
    static const QStringView generic[] = {u"com", u"net", u"org", u"gov", u"edu", u"ac", u"co"};
    for (QStringView g : generic)
        if (label == g)
            return true;
    return false;
}

QString RegistrableDomain(const QString &host)
{
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    if (labels.size() <= 2)
        return host;
    const qsizetype n = labels.size();
    const bool countrySuffix = labels[n - 1].size() == 2 && IsGenericSecondLevel(labels[n - 2]);
    const qsizetype keep = countrySuffix ? 3 : 2;
    return labels.mid(n - keep).join(u'.');
}


}  // namespace

bool IsUtf8Body(QByteArrayView body)
{
    const qsizetype n = body.size();
    if (n < 3)
        return false;
    if (codec::HasUtf8Bom(body))
        return true;
    // Strict UTF-8 with at least one multi-byte sequence (a pure ASCII body says nothing).
    const qsizetype first = codec::FirstNonAscii(body, 0, n);
    return first < n && codec::IsValidUtf8(body, first);
}

QString DecodeAs(QByteArrayView body, QStringView charset)
{
    if (charset == u"GB2312")
        return codec::Decode(body);
    if (codec::HasUtf8Bom(body))
        body = body.sliced(3);
    return QString::fromUtf8(body);
}

namespace {

// The value of "charset=" in a text, up to a quote, blank, ";" or ">"; lower case.
QString CharsetParameter(QByteArrayView text)
{
    const QByteArray lower = text.toByteArray().toLower();
    qsizetype at = lower.indexOf("charset");
    while (at >= 0) {
        qsizetype i = at + 7;
        while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t'))
            ++i;
        if (i < lower.size() && lower[i] == '=') {
            ++i;
            while (i < lower.size() && (lower[i] == ' ' || lower[i] == '"' || lower[i] == '\''))
                ++i;
            qsizetype end = i;
            while (end < lower.size() && (std::isalnum(uchar(lower[end])) || lower[end] == '-' || lower[end] == '_'))
                ++end;
            if (end > i)
                return QString::fromLatin1(lower.mid(i, end - i));
        }
        at = lower.indexOf("charset", at + 7);
    }
    return {};
}

bool IsGbCharset(const QString &c)
{
    return c == QLatin1String("gb2312") || c == QLatin1String("gbk") || c == QLatin1String("gb18030") ||
           c == QLatin1String("cp936") || c == QLatin1String("x-gbk") || c == QLatin1String("gb_2312-80") ||
           c == QLatin1String("euc-cn") || c == QLatin1String("windows-936");
}

bool IsUtf8Charset(const QString &c) { return c == QLatin1String("utf-8") || c == QLatin1String("utf8"); }

}  // namespace

QString DeclaredCharset(const QString &contentType, QByteArrayView body)
{
    const QString fromHeader = CharsetParameter(contentType.toLatin1());
    if (!fromHeader.isEmpty())
        return fromHeader;
    // <meta charset=...> or the http-equiv form; only inside meta tags of the head.
    const QByteArray head = body.first(std::min<qsizetype>(body.size(), 4096)).toByteArray().toLower();
    qsizetype at = head.indexOf("<meta");
    while (at >= 0) {
        const qsizetype end = head.indexOf('>', at);
        const QString c = CharsetParameter(QByteArrayView(head).sliced(at, (end < 0 ? head.size() : end) - at));
        if (!c.isEmpty())
            return c;
        at = head.indexOf("<meta", at + 5);
    }
    return {};
}

QString BytesToText(QByteArrayView body, const QString &contentType)
{
    const QString declared = DeclaredCharset(contentType, body);
    if (IsUtf8Charset(declared))
        return DecodeAs(body, u"UTF-8");
    if (IsGbCharset(declared))
        return DecodeAs(body, u"GB2312");
    return DecodeAs(body, IsUtf8Body(body) ? u"UTF-8" : u"GB2312");
}

QString CookiesFromHeaders(const QString &allHeaders)
{
    static const QString marker = QStringLiteral("Set-Cookie: ");
    QString cookies;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = allHeaders.indexOf(marker, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const qsizetype start = at + marker.size();
        qsizetype end = start;
        while (end < allHeaders.size() && allHeaders[end] != u';' && allHeaders[end] != u'\r' &&
               allHeaders[end] != u'\n')
            ++end;
        cookies += QStringView(allHeaders).sliced(start, end - start);
        cookies += u';';
        from = end < allHeaders.size() && allHeaders[end] == u';' ? end + 1 : end;
    }
    return cookies;
}

QString HostHeaderOf(const QUrl &url)
{
    QString host = url.host(QUrl::FullyEncoded);
    if (host.contains(u':'))
        host = u'[' + host + u']';
    if (url.port() != -1)
        host += u':' + QString::number(url.port());
    return host;
}

QString CheckedAddress(const QString &address)
{
    QString a = address;
    a.replace(u'\\', u'/');
    if (a.size() < 10)
        return {};
    const QString head = a.left(8).toLower();
    if (!head.startsWith(QLatin1String("http://")) && head != QLatin1String("https://"))
        return {};
    return a;
}

bool SameCookieSite(const QString &preHost, const QString &mainHost)
{
    const QString a = preHost.toLower();
    const QString b = mainHost.toLower();
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    if (!QHostAddress(a).isNull() || !QHostAddress(b).isNull())
        return false;
    const QString site = RegistrableDomain(a);
    if (site != RegistrableDomain(b))
        return false;
    return b == site || b.endsWith(u'.' + site);
}

Status SendCollectRequest(XmlHttp &control, const QString &address, const QString &method, const QString &body,
                          const QString &referer, const QString &cookie)
{
    const QString url = CheckedAddress(address);
    if (url.isEmpty()) {
        ClearAnswer(control);
        return RefusedAddress(address);
    }
    if (InFlight(control)) {
        ClearAnswer(control);
        return StillUnderWay();
    }
    const QString refererValue = referer.isEmpty() ? url : referer;
    if (HoldsLineBreak(refererValue) || HoldsLineBreak(cookie) || HoldsLineBreak(url)) {
        ClearAnswer(control);
        return Status::Refused({},
                               QStringLiteral("refused request: the address, referer or cookie holds a line break"));
    }

    control.reset();
    ClearAnswer(control);
    control.open(method, url, true);
    const QByteArray bodyBytes = body.toUtf8();
    control.setRequestHeader(QStringLiteral("Accept"), QLatin1String(kAcceptValue));
    control.setRequestHeader(QStringLiteral("Accept-Language"), QLatin1String(kAcceptLanguageValue));
    control.setRequestHeader(QStringLiteral("Cache-Control"), QStringLiteral("max-age=0"));
    control.setRequestHeader(QStringLiteral("Connection"), QStringLiteral("keep-alive"));
    control.setRequestHeader(QStringLiteral("Host"), HostHeaderOf(QUrl(url, QUrl::TolerantMode)));
    control.setRequestHeader(QStringLiteral("Referer"), refererValue);
    control.setRequestHeader(QStringLiteral("Upgrade-Insecure-Requests"), QStringLiteral("1"));
    control.setRequestHeader(QStringLiteral("User-Agent"), QLatin1String(kUserAgentValue));
    if (method == QLatin1String("POST"))
        control.setRequestHeader(QStringLiteral("content-length"), QString::number(bodyBytes.size()));
    if (!cookie.isEmpty())
        control.setRequestHeader(QStringLiteral("Cookie"), cookie);
    control.send(method == QLatin1String("POST") ? bodyBytes : QByteArray());
    return Status::Ok();
}

Status SendFixedRequest(XmlHttp &control, const QString &address, const QString &fixedHost)
{
    if (fixedHost.isEmpty())
        return Status::NotConfigured({}, QStringLiteral("no fixed host is set; nothing was sent"));
    const QString url = CheckedAddress(address);
    if (url.isEmpty())
        return RefusedAddress(address);
    if (InFlight(control))
        return StillUnderWay();
    if (HoldsLineBreak(fixedHost))
        return Status::Refused({}, QStringLiteral("refused request: the fixed host holds a line break"));
    control.open(QStringLiteral("GET"), url, true);
    control.setRequestHeader(QStringLiteral("Accept"), QLatin1String(kAcceptValue));
    control.setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("text/plain; charset=gb2312"));
    control.setRequestHeader(QStringLiteral("Accept-Language"), QLatin1String(kAcceptLanguageValue));
    control.setRequestHeader(QStringLiteral("Cache-Control"), QStringLiteral("max-age=0"));
    control.setRequestHeader(QStringLiteral("Connection"), QStringLiteral("keep-alive"));
    control.setRequestHeader(QStringLiteral("Host"), fixedHost);
    control.setRequestHeader(QStringLiteral("Referer"),
                             QStringLiteral("http://") + fixedHost +
                                 QStringLiteral("/q/go.php/vInvestConsult/kind/dzjy/index.phtml?num=5000"));
    control.setRequestHeader(QStringLiteral("Upgrade-Insecure-Requests"), QStringLiteral("1"));
    control.setRequestHeader(QStringLiteral("User-Agent"), QLatin1String(kUserAgentValue));
    control.send(QByteArray());
    return Status::Ok();
}

Result<QString> FetchPage(XmlHttp &transport, const QString &address, bool utf8, int timeoutMs, const QString &cookie,
                          const NetworkConfig &config)
{
    const QString url = CheckedAddress(address);
    if (url.isEmpty())
        return RefusedAddress(address);
    if (HoldsLineBreak(url))
        return Status::Refused({}, QStringLiteral("refused request: the address holds a line break or NUL"));
    if (HoldsLineBreak(cookie))
        return Status::Refused({}, QStringLiteral("refused request: the cookie holds a line break"));
    NetworkConfig c = config;
    c.deadlineMs = timeoutMs;
    transport.setConfig(c);
    transport.open(QStringLiteral("GET"), url, true);
    if (!cookie.isEmpty())
        transport.setRequestHeader(QStringLiteral("Cookie"), cookie);
    transport.setRequestHeader(QStringLiteral("User-Agent"), QLatin1String(kUserAgentValue));
    transport.send(QByteArray());
    QEventLoop loop;
    // Completion and the deadline both end in ready state 4; the poll timer of the
    // control is what notices it.
    const QMetaObject::Connection watch = QObject::connect(&transport, &XmlHttp::readyStateChange, &loop, [&] {
        if (transport.readyState() == kDone || transport.readyState() == kUnsent)
            loop.quit();
    });
    if (transport.readyState() == kSent || transport.readyState() == kReceiving)
        loop.exec();
    QObject::disconnect(watch);
    if (transport.failed())
        return transport.failure();
    if (transport.readyState() != kDone)
        return Status::NetworkError({}, QStringLiteral("no answer: ") + url);
    // An error page is no page of the rule.
    if (transport.status() != 200)
        return Status::NetworkError(
            {}, QStringLiteral("HTTP status %1 %2 (%3)").arg(transport.status()).arg(transport.statusText(), url));
    if (!utf8)
        return DecodeAs(transport.responseBody(), u"GB2312");
    return transport.responseText2();
}

Result<QString> FetchPage(const QString &address, bool utf8, int timeoutMs, const QString &cookie,
                          const NetworkConfig &config)
{
    XmlHttp transport;
    return FetchPage(transport, address, utf8, timeoutMs, cookie, config);
}

}  // namespace lumenra::collect
