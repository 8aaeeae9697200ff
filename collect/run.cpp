// The collection run: task loads, pre-collection, the pages of a web task and local
// sources, with every failure noted as a problem of the run.
#include "run.h"

#include "base/cutbetween.h"
#include "base/fspath.h"
#include "base/ini.h"
#include "base/logtime.h"
#include "base/numtext.h"
#include "base/programfiles.h"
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

QString HostOf(const QString &address) { return QUrl(CheckedAddress(address), QUrl::TolerantMode).host().toLower(); }

}  // namespace

qint32 PageNumberOf(const QString &field)
{
    const double n = LeadingNumber(QStringView(field));
    if (!std::isfinite(n))
        return 0;
    const double rounded = BankersRound(n);
    if (rounded >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (rounded <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(rounded);
}

PagePlan PlanPages(qint32 first, qint32 last, qint32 step)
{
    PagePlan plan;
    step = std::max<qint32>(step, 1);
    if (last <= first) {
        plan.pages = {first};
        plan.inRange = 1;
        return plan;
    }
    plan.inRange = (qint64(last) - first) / step + 1;
    const qint64 n = std::min<qint64>(plan.inRange, kMaxPagesPerRun);
    plan.pages.reserve(size_t(n));
    for (qint64 i = 0; i < n; ++i)
        plan.pages.push_back(static_cast<qint32>(first + i * step));
    return plan;
}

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
    const QString log = QDir(ToFsPath(env_.programDir)).filePath(TraceLogFileName());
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

bool CollectEngine::passes(Status status)
{
    if (status.ok())
        return true;
    problems_.append(std::move(status));
    return false;
}

Status CollectEngine::regularSource(const QString &path) const
{
    return CheckSourceFile(path, env_.network.maxBodyBytes);
}

QString CollectEngine::readLocalLines(const QString &dataSource)
{
    const QString path = localPath(dataSource);
    if (!passes(regularSource(path)))
        return {};
    if (!FileExists(path))
        problems_.append(Status::NotFound({}, QStringLiteral("no such data source file: ") + path));
    Result<QString> text = ReadTextFileCrLf(path);
    (void)passes(text.status);  // a file that cannot be read gives no lines, and says why
    return text.ok() ? text.value : QString();
}

QString CollectEngine::fetchPage(const QString &address, bool utf8, const QString &cookie)
{
    // Every caller of the plain fetch allows kFetchTimeoutMs; tests shorten it with the
    // request deadline.
    Result<QString> page =
        FetchPage(plain_, address, utf8, std::min(kFetchTimeoutMs, env_.network.deadlineMs), cookie, env_.network);
    // A failed fetch gives no page; its problem is noted.
    (void)passes(page.status);
    return std::move(page.value);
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
    if (!IsWebTask(state_.dataSource) && passes(regularSource(localPath(state_.dataSource)))) {
        Result<QString> text = ReadTextFileAsIs(localPath(state_.dataSource));
        if (text.ok())
            state_.currentSource = std::move(text.value);
    }
    state_.sourceView = state_.currentSource;
    state_.lengthCaption = kLengthCaptionPrefix.toString() + QString::number(state_.currentSource.size());
    emit stateChanged();
}

// Sends on 下载规则 and waits; every way the request can fail is noted for the caller's
// report. Ok when a request went out (its answer may still have failed), else the refusal.
Status CollectEngine::sendAndWait(const QString &address, const QString &method, const QString &body,
                                  const QString &referer, const QString &cookie)
{
    Status sent = SendCollectRequest(download_, address, method, body, referer, cookie);
    if (!sent.ok()) {
        problems_.append(sent);
        return sent;
    }
    waitForRequest();
    if (download_.failed())
        problems_.append(download_.failure());
    else if (download_.status() != 200)
        problems_.append(Status::NetworkError(
            {}, QStringLiteral("HTTP status %1 %2").arg(download_.status()).arg(download_.statusText())));
    return Status::Ok();
}

QString CollectEngine::fetchMain(const QString &address, bool usePost, const QString &body, const QString &cookie)
{
    // A refused or failed request leaves 历史数据 empty; the problem is noted.
    (void)sendAndWait(address, usePost ? QStringLiteral("POST") : QStringLiteral("GET"), usePost ? body : QString(),
                      rule_.referer, cookie);
    return download_.strings().history;
}

// The pre-collection: its page, the value cut from it and the cookie of the run (the
// stored one of its section, or for a POST the response's). Without a pre-collection
// address the run's cookie is the caller's.
CollectEngine::PreCollection CollectEngine::preCollect(const QString &myCookie)
{
    PreCollection pre{myCookie, {}};
    if (rule_.preAddress.isEmpty())
        return pre;
    const QString preAddress = text::ReplaceDateVariables(rule_.preAddress, env_.clock);
    pre.host = HostOf(preAddress);
    // Real cookies are longer than the profile buffer: read this key whole.
    pre.cookie = IniReadFull(env_.settingsFile, EscapeSectionName(preAddress), QStringLiteral("Cookie"));
    if (rule_.prePost()) {
        const bool sent = sendAndWait(preAddress, QStringLiteral("POST"), QString(), QString(), QString()).ok();
        state_.preSource = download_.strings().history;
        // Nothing sent, nothing set: the headers of an earlier response are not this one's.
        pre.cookie = sent ? download_.getCookie() : QString();
    } else {
        state_.preSource = fetchPage(preAddress, true, pre.cookie);
    }
    setWaitingPanel(false);
    state_.preValue = CutBetween(state_.preSource, rule_.preStart, rule_.preEnd, false, false);
    const QString twoLines = QStringLiteral("\r\n\r\n");
    state_.preResult = QStringLiteral("【此次采集结果为】：") + twoLines + state_.preValue + twoLines +
                       QStringLiteral("【原始代码】：") + twoLines + state_.preSource;
    emit stateChanged();
    return pre;
}

// The pages of the run: 起点页码 to 终点页码 in steps of 间隔页码 (or the range the
// caller set), each fetched with its own deadline; an address without "[页码]" names
// one page only. A range cut to kMaxPagesPerRun is noted.
PagePlan CollectEngine::planRun(const QString &pageTask)
{
    qint32 first = state_.currentPage;
    qint32 last = PageNumberOf(rule_.lastPage);
    if (env_.pages) {
        first = env_.pages->first;
        last = env_.pages->second;
    }
    PagePlan plan = pageTask.contains(kPageToken) ? PlanPages(first, last, PageNumberOf(rule_.pageInterval))
                                                  : PlanPages(first, first, 1);
    if (plan.inRange > qint64(plan.pages.size()))
        problems_.append(Status::OutOfRange(
            {}, QStringLiteral("pages %1 to %2 are %3 pages; only the first %4 are fetched (at most %4 a run)")
                    .arg(first)
                    .arg(last)
                    .arg(plan.inRange)
                    .arg(plan.pages.size())));
    return plan;
}

// One page of the run fetched, cut and filtered once; a page that failed, or that its
// filter could not finish, gives no lines (its problems noted, named by the page when
// the run has several), and the run goes on with the next one.
void CollectEngine::collectPage(qint32 page, const RunPages &run, QStringList &fetched, QStringList &prepared)
{
    QString address = run.task;
    address.replace(kPageToken.toString(), QString::number(page));
    address = text::ReplaceDateVariables(address, env_.clock);
    const qsizetype problemsBefore = problems_.size();

    QString sendCookie = run.pre.cookie;
    if (!run.pre.host.isEmpty() && !sendCookie.isEmpty()) {
        const QString mainHost = HostOf(address);
        if (!SameCookieSite(run.pre.host, mainHost)) {
            sendCookie.clear();
            traceLine(QStringLiteral("Cookie 未发送：主请求的主机 ") + mainHost + QStringLiteral(" 与预采集的主机 ") +
                      run.pre.host + QStringLiteral(" 不属同一站点"));
        }
    }
    const QString body = rule_.mainPost() ? text::ReplaceDateVariables(rule_.postBody, env_.clock) : QString();
    QString text;
    if (!passes(withinRequestLimits(std::max(run.substituted, address.size()), body))) {
        // Nothing was sent; the problem line says why.
    } else if (!rule_.referer.isEmpty() || rule_.mainPost()) {
        text = fetchMain(address, rule_.mainPost(), body, sendCookie);
    } else {
        // The plain GET carries the pre-collection's cookie as the other request does;
        // without a pre-collection the run's own cookie.
        text = fetchPage(address, !rule_.decodeGb2312, sendCookie);
    }

    if (problems_.size() == problemsBefore) {
        Result<QString> ready = PreparePage(text, rule_, env_.clock, filterLimit());
        if (ready.ok()) {
            fetched.append(std::move(text));
            prepared.append(std::move(ready.value));
        } else {
            problems_.append(ready.status);
        }
    }
    if (run.several)
        for (qsizetype i = problemsBefore; i < problems_.size(); ++i)
            problems_[i] =
                Status::Error(problems_[i].code(), QStringLiteral("page %1").arg(page), problems_[i].message());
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
    state_.preValue.clear();
    setWaitingPanel(true);

    RunPages run;
    run.pre = preCollect(myCookie);
    run.task = *addressPart;
    // The value is substituted only when the address stays within its limit, so that a
    // value repeated by many tokens is never built.
    run.substituted = SubstitutedSize(run.task, kPreToken, state_.preValue);
    if (run.substituted <= kMaxAddressChars)
        run.task.replace(kPreToken.toString(), state_.preValue);
    state_.currentPage = grownFirstPage();

    const PagePlan plan = planRun(run.task);
    run.several = plan.pages.size() > 1;
    setWaitingPanel(true);
    QStringList fetched, prepared;
    for (const qint32 page : plan.pages)
        collectPage(page, run, fetched, prepared);
    // The pages follow one another as list items.
    state_.currentSource = JoinPages(prepared, rule_.listSeparator);
    state_.markSourcePrepared(std::move(fetched), PreparationKey(rule_));
    setWaitingPanel(false);
    emit stateChanged();
}

qsizetype CollectEngine::filterLimit() const
{
    // Text may grow to the size a response may have.
    return std::max<qsizetype>(text::kMaxBuiltChars, env_.network.maxBodyBytes);
}

void CollectEngine::prepareSource()
{
    QStringList raw{state_.currentSource};
    Result<QString> ready = PreparePages(raw, rule_, env_.clock, filterLimit());
    if (!ready.ok()) {
        // A page the filter could not finish is not taken as the source.
        problems_.append(ready.status);
        state_.currentSource.clear();
        return;
    }
    state_.currentSource = std::move(ready.value);
    state_.markSourcePrepared(std::move(raw), PreparationKey(rule_));
}

qint32 CollectEngine::grownFirstPage() const
{
    const qint32 first = PageNumberOf(rule_.firstPage);
    return std::max(first, state_.currentPage);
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
            // The pre-collection address with its date variables, as the run sends it.
            state_.preSource = fetchPage(text::ReplaceDateVariables(rule_.preAddress, env_.clock), true, QString());
            const QString tmp = QDir(ToFsPath(env_.programDir)).filePath(QStringLiteral("tmp.txt"));
            (void)WriteTextFile(tmp, state_.preSource);
            state_.preValue = CutBetween(state_.preSource, rule_.preStart, rule_.preEnd, false, false);
        }
        QString address = *addressPart;
        const qsizetype substituted = SubstitutedSize(address, kPreToken, state_.preValue);
        if (substituted <= kMaxAddressChars)
            address.replace(kPreToken.toString(), state_.preValue);
        // The first page of the run, so that the page shown is one the rule collects.
        address.replace(kPageToken.toString(), QString::number(grownFirstPage()));
        address = text::ReplaceDateVariables(address, env_.clock);
        const QString body = rule_.mainPost() ? text::ReplaceDateVariables(rule_.postBody, env_.clock) : QString();
        if (!passes(withinRequestLimits(std::max(substituted, address.size()), body))) {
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

Status CollectEngine::withinRequestLimits(qsizetype addressChars, const QString &body)
{
    if (addressChars > kMaxAddressChars)
        return Status::OutOfRange(
            {}, QStringLiteral("地址超过 %1 个字符，未发送（%2 个字符）").arg(kMaxAddressChars).arg(addressChars));
    if (body.size() > kMaxAddressChars)
        return Status::OutOfRange(
            {}, QStringLiteral("Post内容超过 %1 个字符，未发送（%2 个字符）").arg(kMaxAddressChars).arg(body.size()));
    return Status::Ok();
}

// 加载采集源码
void CollectEngine::loadCollectionSource()
{
    if (!startSourceLoad()) {
        const std::optional<QString> addressPart = TaskAddress(state_.dataSource);
        if (!addressPart)
            return;
        const QString address = text::ReplaceDateVariables(*addressPart, env_.clock);
        state_.currentSource = fetchPage(address, true, QString());
    }
    prepareSource();
    state_.sourceView = state_.currentSource;
    emit stateChanged();
}

void CollectEngine::reloadAfterSave()
{
    runDataSource();
    state_.sourceView = state_.currentSource;
    emit stateChanged();
}

void CollectEngine::runDataSource()
{
    syncNetwork();
    problems_.clear();
    const QString &source = state_.dataSource;
    if (IsWebTask(source)) {
        if (!source.contains(kTaskClose))
            problems_.append(
                Status::BadFormat({}, QStringLiteral("a web task needs \"】\" between its remark and its address")));
        loadCollection(source, QString());
        return;
    }
    state_.currentSource = readLocalLines(source);
    prepareSource();
    emit stateChanged();
}

Status CollectEngine::sendFixedRequest(const QString &address)
{
    syncNetwork();
    return SendFixedRequest(http1_, address, env_.fixedHost);
}

void CollectEngine::onDownloadArrived()
{
    download_.strings().history = download_.responseText2();
    download_.strings().cookies = download_.getCookie();
}

void CollectEngine::onOnlineArrived() { online_.strings().history = online_.responseText2(); }

void CollectEngine::onHttp1Arrived()
{
    state_.currentSource = http1_.responseText2();
    emit stateChanged();
}

void CollectEngine::onHttp2Arrived()
{
    state_.preSource = http2_.responseText2();
    if (env_.messages) {
        env_.messages->show(MessageIcon::None, kNoticeTitle, state_.preSource);
        env_.messages->show(MessageIcon::None, kNoticeTitle, MaskCookieHeaders(http2_.getAllResponseHeaders()));
    }
    const QString tmp = QDir(ToFsPath(env_.programDir)).filePath(QStringLiteral("tmp.txt"));
    (void)WriteTextFile(tmp, state_.preSource);
    state_.preValue = CutBetween(state_.preSource, rule_.preStart, rule_.preEnd, false, false);
    emit stateChanged();
}

}  // namespace lumenra::collect
