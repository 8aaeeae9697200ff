#pragma once
// Decoding of response bodies, the cookie string of a response, and the request
// builders of the collection engine with their fixed header sets.
#include "base/result.h"
#include "collect/xmlhttp.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace lumenra::collect {

// 是否UTF8: true when the body starts with the UTF-8 byte-order mark, or is at least 3
// bytes of strictly valid UTF-8 (no C0, C1 or F5..FF leads, no overlong forms, no
// surrogates; one- to four-byte sequences) with at least one non-ASCII byte. Bodies
// under 3 bytes give false.
bool IsUtf8Body(QByteArrayView body);

// 按编码解码: "GB2312" (read as code page 936, which is what such pages really are)
// for exactly that name, UTF-8 for any other. A UTF-8 byte-order mark is dropped.
QString DecodeAs(QByteArrayView body, QStringView charset);

// The charset a response names: the charset parameter of its Content-Type, else that of
// a <meta charset=...> or <meta http-equiv="Content-Type" content="...; charset=...">
// in the first 4 KiB of the body; lower case, "" when none.
QString DeclaredCharset(const QString &contentType, QByteArrayView body);

// 字节转文本: a declared UTF-8 as UTF-8 and a declared GB2312, GBK, GB18030 or CP936 as
// code page 936; otherwise UTF-8 when IsUtf8Body, else code page 936.
QString BytesToText(QByteArrayView body, const QString &contentType = {});

// GetCookie over a header text: for every "Set-Cookie: " (any letter case) the text after it up to and
// including its ";", or to the end of its line with a ";" added; pieces joined with
// nothing between them. Never holds CR or LF.
QString CookiesFromHeaders(const QString &allHeaders);

// The Host header of a parsed address: host, and ":port" when the address names one.
QString HostHeaderOf(const QUrl &url);

// The address as sent: every "\" turned into "/". Empty when it is under 10 characters
// or its scheme is not http:// or https:// (letter case ignored).
QString CheckedAddress(const QString &address);

// True when a cookie set for preHost may go to mainHost: the same host, or hosts of the
// same site (one a subdomain of the other's registrable domain). IP addresses must match.
bool SameCookieSite(const QString &preHost, const QString &mainHost);

// 发送采集请求: an asynchronous request on the control 下载规则 with the collection
// header set. Ok when it went out; refused, with nothing sent, as BadAddress (not an
// http/https address of 10 characters or more), Busy (the control has a request under
// way, ready state 2 or 3) or Refused (the address, referer or cookie holds CR, LF or
// NUL). Every refusal clears the control's 历史数据 and cookies slots, so that a caller
// never reads an earlier page as the answer. A status's message is the problem line of
// the run (no context).
[[nodiscard]] Status SendCollectRequest(XmlHttp &control, const QString &address, const QString &method,
                                        const QString &body, const QString &referer, const QString &cookie);

// 发送固定请求: an asynchronous GET on uXMLHTTP1 with the fixed header set towards the
// configured fixed host. NotConfigured, with nothing sent, while fixedHost is empty;
// otherwise refused as SendCollectRequest is (Refused for a line break in the host).
[[nodiscard]] Status SendFixedRequest(XmlHttp &control, const QString &address, const QString &fixedHost);

// 同步取网页: GET the address and return its body decoded as BytesToText decides (utf8),
// or always as GB2312 (utf8 false: the rule's explicit choice). Fails, with no page,
// on a refused address (BadAddress) or request (Refused: a line break in the address or
// cookie), as the transport failed (XmlHttp::failure: NetworkError for a transport fault
// or the deadline of timeoutMs, OutOfRange for an oversized body, Refused for a refused
// redirect, BadFormat for a broken compressed body), or for an HTTP status other than
// 200 (NetworkError). Events keep being processed while it waits. The status's message
// is the problem line of the run (no context). The request goes out on transport, whose
// manager lives on between fetches.
[[nodiscard]] Result<QString> FetchPage(XmlHttp &transport, const QString &address, bool utf8, int timeoutMs,
                                        const QString &cookie, const NetworkConfig &config = {});
// The same on a control of its own.
[[nodiscard]] Result<QString> FetchPage(const QString &address, bool utf8, int timeoutMs, const QString &cookie,
                                        const NetworkConfig &config = {});

// The header values of the collection requests.
inline constexpr auto kAcceptValue = "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8";
inline constexpr auto kAcceptLanguageValue = "zh-CN,zh;q=0.8";
inline constexpr auto kUserAgentValue =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/49.0.2623.75 Safari/537.36";

}  // namespace lumenra::collect
