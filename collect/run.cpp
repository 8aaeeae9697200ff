#include "run.h"

#include "base/cutbetween.h"
#include "base/fspath.h"
#include "base/ini.h"
#include "base/logtime.h"
#include "base/numtext.h"
#include "base/textfile.h"
#include "base/wait.h"
#include "collect/http.h"
#include "text/clean.h"
#include "base/textrules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumenra::collect {

namespace {

constexpr QStringView kTaskOpen = u"【";
constexpr QStringView kTaskClose = u"】";
constexpr QStringView kPreToken = u"[预采集]";
constexpr QStringView kPageToken = u"[页码]";

bool IsWebTask(const QString &dataSource) { return dataSource.startsWith(kTaskOpen); }

// The address part of a web task: the text after its first "】"; nothing without one.
std::optional<QString> TaskAddress(const QString &task)
{
    const qsizetype close = task.indexOf(kTaskClose);
    if (close < 0)
        return std::nullopt;
    return task.mid(close + kTaskClose.size());
}

// The size of the text with every token replaced by the value, without building it.
qsizetype SubstitutedSize(const QString &text, QStringView token, const QString &value)
{
    return text.size() + text.count(token) * (value.size() - token.size());
}

QString HostOf(const QString &address)
{
    return QUrl(CheckedAddress(address), QUrl::TolerantMode).host().toLower();
}

}  // namespace

QString MaskCookieHeaders(const QString &allHeaders)
{
    QStringList lines = allHeaders.split(QStringLiteral("\r\n"));
    for (QString &line : lines) {
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString name = line.left(colon).trimmed();
        if (name.compare(QLatin1String("Set-Cookie"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0)
            line = line.left(colon) + QStringLiteral(": ***");
    }
    return lines.join(QStringLiteral("\r\n"));
}

CollectEngine::CollectEngine(CollectEnvironment env, store::DataItemList *dataItems, QObject *parent)
    : QObject(parent), env_(std::move(env)), dataItems_(dataItems ? dataItems : &ownItems_)
{
    syncNetwork();
    // The controls carry their designer names, as the window's controls do.
    download_.setObjectName(QStringLiteral("下载规则"));
    online_.setObjectName(QStringLiteral("在线规则"));
    http1_.setObjectName(QStringLiteral("uXMLHTTP1"));
    http2_.setObjectName(QStringLiteral("uXMLHTTP2"));
    connect(&download_, &XmlHttp::dateArrived, this, &CollectEngine::onDownloadArrived);
    connect(&online_, &XmlHttp::dateArrived, this, &CollectEngine::onOnlineArrived);
    connect(&http1_, &XmlHttp::dateArrived, this, &CollectEngine::onHttp1Arrived);
    connect(&http2_, &XmlHttp::dateArrived, this, &CollectEngine::onHttp2Arrived);
}

CollectEngine::~CollectEngine() = default;

void CollectEngine::syncNetwork()
{
    // [网络] 代理 overrides the system's proxy settings ("none": direct).
    if (!env_.settingsFile.isEmpty())
        env_.network.proxy = IniRead(env_.settingsFile, QStringLiteral("网络"), QStringLiteral("代理"));
    for (XmlHttp *c : {&download_, &online_, &http1_, &http2_})
        c->setConfig(env_.network);
}

void CollectEngine::traceLine(const QString &text)
{
    if (env_.trace) {
        env_.trace(text);
        return;
    }
    const QString log = QDir(ToFsPath(env_.programDir)).filePath(QStringLiteral("run.log"));
    (void)AppendLine(log, DateTimeStamp() + u' ' + text);
}

void CollectEngine::setWaitingPanel(bool visible)
{
    if (state_.waitingPanelVisible == visible)
        return;
    state_.waitingPanelVisible = visible;
    emit waitingPanelChanged(visible);
}

void CollectEngine::hideWaitingPanel() { setWaitingPanel(false); }

QString CollectEngine::localPath(const QString &dataSource) const
{
    const QString path = ToFsPath(dataSource);
    if (path.isEmpty() || !QDir::isRelativePath(path))
        return path;
    return QDir(ToFsPath(env_.programDir)).filePath(path);
}

bool CollectEngine::regularSource(const QString &path)
{
    const Status regular = CheckSourceFile(path, env_.network.maxBodyBytes);
    if (!regular.ok())
        problems_.append(regular.message());
    return regular.ok();
}

QString CollectEngine::readLocalLines(const QString &dataSource)
{
    const QString path = localPath(dataSource);
    if (!regularSource(path))
        return {};
    if (!FileExists(path))
        problems_.append(QStringLiteral("no such data source file: ") + path);
    Result<QString> text = ReadTextFileCrLf(path);
    if (!text.ok())
        problems_.append(text.status.message());
    return text.ok() ? text.value : QString();
}

QString CollectEngine::fetchPage(const QString &address, bool utf8, const QString &cookie)
{
    QString problem;
    // Every caller of the plain fetch allows kFetchTimeoutMs; tests shorten it with the
    // request deadline.
    QString text = FetchPage(plain_, address, utf8, std::min(kFetchTimeoutMs, env_.network.deadlineMs), cookie,
                             env_.network, &problem);
    if (!problem.isEmpty())
        problems_.append(problem);
    return text;
}

// 等待请求完成
void CollectEngine::waitForRequest()
{
    const auto busy = [this] {
        const qint32 s = download_.readyState();
        return s >= kOpened && s <= kReceiving;
    };
    // A sent request ends by its deadline at the latest; the same bound ends a wait on a
    // request that was opened and never sent.
    QElapsedTimer waited;
    waited.start();
    // WaitMs lets pending events through to the end; a failed wait only shortens the
    // pause, and the deadline still ends the loop.
    while (busy() && waited.elapsed() <= qint64(env_.network.deadlineMs) + 1000) {
        (void)WaitMs(100);
        if (!busy())
            (void)WaitMs(100);  // lets the completion handler store the answer first
    }
}

// 点击任务
void CollectEngine::clickTask(const QString &entry)
{
    state_.testResult = kTestResultInitial.toString();
    const qsizetype bar = entry.indexOf(u'|');
    state_.dataSource = bar < 0 ? QString() : entry.mid(bar + 1);
    state_.dataKind = bar < 0 ? QString() : entry.left(bar);
    state_.sourceView.clear();
    if (state_.dataSource.isEmpty()) {
        emit stateChanged();
        return;
    }

    rule_.listSeparator = QStringLiteral("\r\n");
    rule_.dataSeparator = QStringLiteral("|");
    rule_.codeIndex = QStringLiteral("1");
    if (state_.isSeries()) {
        rule_.timeIndex = QStringLiteral("2");
        rule_.stringIndex.clear();
    } else {
        rule_.timeIndex.clear();
        rule_.stringIndex = QStringLiteral("2");
    }
    rule_.valueIndex = QStringLiteral("3");
    rule_.combination.clear();

    const QString number = CutBetween(state_.dataSource, kTaskOpen.toString(), kTaskClose.toString(), false, false);
    dataItems_->dataNumber = RuleNumberText(number);

    state_.currentSource.clear();
    if (!IsWebTask(state_.dataSource) && regularSource(localPath(state_.dataSource))) {
        Result<QString> text = ReadTextFileAsIs(localPath(state_.dataSource));
        if (text.ok())
            state_.currentSource = std::move(text.value);
    }
    state_.sourceView = state_.currentSource;
    state_.lengthCaption = kLengthCaptionPrefix.toString() + QString::number(state_.currentSource.size());
    emit stateChanged();
}

// Sends on 下载规则 and waits; every way the request can fail is noted for the caller's
// report. True when a request went out.
bool CollectEngine::sendAndWait(const QString &address, const QString &method, const QString &body,
                                const QString &referer, const QString &cookie)
{
    switch (SendCollectRequest(download_, address, method, body, referer, cookie)) {
    case SendOutcome::Sent:
        break;
    case SendOutcome::RefusedAddress:
        problems_.append(QStringLiteral("refused address (only http:// and https:// are fetched): ") + address);
        return false;
    case SendOutcome::InFlight:
        problems_.append(QStringLiteral("a request is still under way; nothing was sent"));
        return false;
    case SendOutcome::RefusedHeader:
    case SendOutcome::NotConfigured:
        problems_.append(QStringLiteral("refused request: the address, referer or cookie holds a line break"));
        return false;
    }
    waitForRequest();
    if (download_.failed())
        problems_.append(download_.failureText());
    else if (download_.status() != 200)
        problems_.append(QStringLiteral("HTTP status %1 %2").arg(download_.status()).arg(download_.statusText()));
    return true;
}

QString CollectEngine::fetchMain(const QString &address, bool usePost, const QString &body, const QString &cookie)
{
    (void)sendAndWait(address, usePost ? QStringLiteral("POST") : QStringLiteral("GET"), usePost ? body : QString(),
                      rule_.referer, cookie);
    return download_.strings().history;
}

// 加载采集
void CollectEngine::loadCollection(const QString &task, const QString &myCookie)
{
    syncNetwork();
    // The remark up to the first "】" is never sent, nor substituted into.
    const std::optional<QString> addressPart = TaskAddress(task);
    if (!addressPart)
        return;
    problems_.clear();
    QString cookie = myCookie;
    QString preHost;

    state_.preValue.clear();
    setWaitingPanel(true);

    if (!rule_.preAddress.isEmpty()) {
        const QString preAddress = ReplaceDateVariables(rule_.preAddress, env_.clock);
        preHost = HostOf(preAddress);
        // Real cookies are longer than the profile buffer: read this key whole.
        cookie = IniReadFull(env_.settingsFile, EscapeSectionName(preAddress), QStringLiteral("Cookie"));
        if (rule_.prePost()) {
            const bool sent = sendAndWait(preAddress, QStringLiteral("POST"), QString(), QString(), QString());
            state_.preSource = download_.strings().history;
            // Nothing sent, nothing set: the headers of an earlier response are not this one's.
            cookie = sent ? download_.getCookie() : QString();
        } else {
            state_.preSource = fetchPage(preAddress, true, cookie);
        }
        setWaitingPanel(false);
        state_.preValue = CutBetween(state_.preSource, rule_.preStart, rule_.preEnd, false, false);
        const QString twoLines = QStringLiteral("\r\n\r\n");
        state_.preResult = QStringLiteral("【此次采集结果为】：") + twoLines + state_.preValue + twoLines +
                           QStringLiteral("【原始代码】：") + twoLines + state_.preSource;
        emit stateChanged();
    }

    QString address = *addressPart;
    // The value is substituted only when the address stays within its limit, so that a
    // value repeated by many tokens is never built.
    const qsizetype substituted = SubstitutedSize(address, kPreToken, state_.preValue);
    if (substituted <= kMaxAddressChars)
        address.replace(kPreToken.toString(), state_.preValue);

    const double first = LeadingNumber(QStringView(rule_.firstPage));
    if (std::isfinite(first) && first > state_.currentPage) {
        const double rounded = BankersRound(first);
        state_.currentPage = rounded >= double(std::numeric_limits<qint32>::max())
                                 ? std::numeric_limits<qint32>::max()
                                 : static_cast<qint32>(rounded);
    }
    address.replace(kPageToken.toString(), QString::number(state_.currentPage));

    setWaitingPanel(true);
    address = ReplaceDateVariables(address, env_.clock);

    QString sendCookie = cookie;
    if (!preHost.isEmpty() && !sendCookie.isEmpty()) {
        const QString mainHost = HostOf(address);
        if (!SameCookieSite(preHost, mainHost)) {
            sendCookie.clear();
            traceLine(QStringLiteral("Cookie 未发送：主请求的主机 ") + mainHost + QStringLiteral(" 与预采集的主机 ") +
                      preHost + QStringLiteral(" 不属同一站点"));
        }
    }
    const QString body = rule_.mainPost() ? ReplaceDateVariables(rule_.postBody, env_.clock) : QString();
    if (!withinRequestLimits(std::max(substituted, address.size()), body)) {
        state_.currentSource.clear();
    } else if (!rule_.referer.isEmpty() || rule_.mainPost()) {
        state_.currentSource = fetchMain(address, rule_.mainPost(), body, sendCookie);
    } else {
        // The plain GET carries the pre-collection's cookie as the other request does;
        // without a pre-collection the run's own cookie.
        state_.currentSource = fetchPage(address, !rule_.decodeGb2312, sendCookie);
    }

    applyFilter();
    setWaitingPanel(false);
    emit stateChanged();
}

// 载入任务源码
void CollectEngine::reloadTaskSource()
{
    syncNetwork();
    problems_.clear();
    state_.sourceView.clear();
    setWaitingPanel(true);
    const QString &source = state_.dataSource;
    if (!IsWebTask(source)) {
        state_.currentSource = readLocalLines(source);
    } else if (const std::optional<QString> addressPart = TaskAddress(source)) {
        if (!rule_.preAddress.isEmpty()) {
            state_.preSource = fetchPage(rule_.preAddress, true, QString());
            const QString tmp = QDir(ToFsPath(env_.programDir)).filePath(QStringLiteral("tmp.txt"));
            (void)WriteTextFile(tmp, state_.preSource);
            state_.preValue = CutBetween(state_.preSource, rule_.preStart, rule_.preEnd, false, false);
        }
        QString address = *addressPart;
        const qsizetype substituted = SubstitutedSize(address, kPreToken, state_.preValue);
        if (substituted <= kMaxAddressChars)
            address.replace(kPreToken.toString(), state_.preValue);
        address = ReplaceDateVariables(address, env_.clock);
        const QString body = rule_.mainPost() ? ReplaceDateVariables(rule_.postBody, env_.clock) : QString();
        if (!withinRequestLimits(std::max(substituted, address.size()), body)) {
            state_.currentSource.clear();
        } else if (!rule_.referer.isEmpty() || rule_.mainPost()) {
            state_.currentSource = fetchMain(address, rule_.mainPost(), body, QString());
        } else {
            state_.currentSource = fetchPage(address, !rule_.decodeGb2312, QString());
        }
    }
    state_.sourceView = state_.currentSource;
    setWaitingPanel(false);
    emit stateChanged();
}

bool CollectEngine::startSourceLoad()
{
    syncNetwork();
    problems_.clear();
    if (IsWebTask(state_.dataSource))
        return false;
    state_.currentSource = readLocalLines(state_.dataSource);
    return true;
}

bool CollectEngine::withinRequestLimits(qsizetype addressChars, const QString &body)
{
    if (addressChars > kMaxAddressChars) {
        problems_.append(QStringLiteral("地址超过 %1 个字符，未发送（%2 个字符）").arg(kMaxAddressChars).arg(addressChars));
        return false;
    }
    if (body.size() > kMaxAddressChars) {
        problems_.append(QStringLiteral("Post内容超过 %1 个字符，未发送（%2 个字符）").arg(kMaxAddressChars).arg(body.size()));
        return false;
    }
    return true;
}

void CollectEngine::applyFilter()
{
    if (rule_.filter.isEmpty())
        return;
    // Text may grow to the size a response may have.
    extract::CleanBudget budget(std::max<qint64>(extract::kMaxBuiltChars, env_.network.maxBodyBytes));
    Result<QString> filtered = extract::ApplyFilterListBounded(state_.currentSource, rule_.filter, env_.clock, budget);
    if (filtered.ok()) {
        state_.currentSource = std::move(filtered.value);
        return;
    }
    // A page the filter could not finish is not taken as the source.
    problems_.append(filtered.status.message());
    state_.currentSource.clear();
}

void CollectEngine::cutMarkers()
{
    CutMarkers(state_.currentSource, rule_);
}

// 加载采集源码
void CollectEngine::loadCollectionSource()
{
    if (!startSourceLoad()) {
        const std::optional<QString> addressPart = TaskAddress(state_.dataSource);
        if (!addressPart)
            return;
        const QString address = ReplaceDateVariables(*addressPart, env_.clock);
        state_.currentSource = fetchPage(address, true, QString());
    }
    applyFilter();
    cutMarkers();
    state_.sourceView = state_.currentSource;
    emit stateChanged();
}

void CollectEngine::reloadAfterSave()
{
    if (!startSourceLoad()) {
        const std::optional<QString> addressPart = TaskAddress(state_.dataSource);
        if (addressPart && (!rule_.referer.isEmpty() || rule_.mainPost())) {
            const QString address = ReplaceDateVariables(*addressPart, env_.clock);
            state_.currentSource = fetchMain(address, rule_.mainPost(), rule_.postBody, QString());
        }
    }
    cutMarkers();
    state_.sourceView = state_.currentSource;
    emit stateChanged();
}

void CollectEngine::runDataSource()
{
    problems_.clear();
    const QString &source = state_.dataSource;
    if (IsWebTask(source)) {
        if (!source.contains(kTaskClose))
            problems_.append(QStringLiteral("a web task needs \"】\" between its remark and its address"));
        loadCollection(source, QString());
        return;
    }
    state_.currentSource.clear();
    const QString path = localPath(source);
    if (regularSource(path)) {
        if (!FileExists(path)) {
            problems_.append(QStringLiteral("no such data source file: ") + path);
        } else {
            Result<QString> text = ReadTextFileAsIs(path);
            if (text.ok())
                state_.currentSource = std::move(text.value);
            else
                problems_.append(text.status.message());
        }
    }
    emit stateChanged();
}

SendOutcome CollectEngine::sendFixedRequest(const QString &address)
{
    syncNetwork();
    return SendFixedRequest(http1_, address, env_.fixedHost);
}

void CollectEngine::onDownloadArrived()
{
    download_.strings().history = download_.responseText2();
    download_.strings().cookies = download_.getCookie();
}

void CollectEngine::onOnlineArrived()
{
    online_.strings().history = online_.responseText2();
}

void CollectEngine::onHttp1Arrived()
{
    state_.currentSource = http1_.responseText2();
    emit stateChanged();
}

void CollectEngine::onHttp2Arrived()
{
    state_.preSource = http2_.responseText2();
    if (env_.messages) {
        env_.messages->show(MessageIcon::None, QStringLiteral("提示"), state_.preSource);
        env_.messages->show(MessageIcon::None, QStringLiteral("提示"), MaskCookieHeaders(http2_.getAllResponseHeaders()));
    }
    const QString tmp = QDir(ToFsPath(env_.programDir)).filePath(QStringLiteral("tmp.txt"));
    (void)WriteTextFile(tmp, state_.preSource);
    state_.preValue = CutBetween(state_.preSource, rule_.preStart, rule_.preEnd, false, false);
    emit stateChanged();
}

}  // namespace lumenra::collect
