#pragma once
// The collection run: turns a task (a local text file, or a web task "【remark】address")
// into the current source text 当前源码 that extraction reads. It owns the four request
// controls of the main window and keeps its state in plain objects (CollectionState,
// RuleRecord, the data items) that the window's hidden controls show and edit.
//
// Everything runs on the caller's thread; the waits for responses keep processing
// events, so window events are handled in the middle of a run.
#include "base/messages.h"
#include "text/datevars.h"
#include "collect/http.h"
#include "collect/rule.h"
#include "collect/state.h"
#include "collect/xmlhttp.h"
#include "store/dataitems.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace lumenra::collect {

struct CollectEnvironment {
    QString programDir;                       // the program's own folder (settings, run.log, tmp.txt, plug/)
    QString settingsFile;                     // Lumenra_setup.ini in programDir
    text::Clock clock = text::SystemClock();  // "now" for the date variables
    NetworkConfig network;                    // deadline and extra trust of every request
    MessageBoxes *messages = nullptr;         // message boxes of the uXMLHTTP2 handler; null: none
    // A line for the trace log run.log; empty: appended to programDir/run.log with the
    // date and time in front.
    std::function<void(const QString &)> trace;
    // Host of the fixed request on uXMLHTTP1; empty (the default) sends nothing.
    QString fixedHost;
    // Pages FROM to TO instead of the rule's 起点页码 and 终点页码 (lumenra-cli collect --pages).
    std::optional<std::pair<qint32, qint32>> pages;
};

// A run fetches at most this many pages.
inline constexpr int kMaxPagesPerRun = 1000;

// The pages of a run: first, first + step, ... up to last (at least first alone), at
// most kMaxPagesPerRun of them; inRange counts the pages the range holds.
struct PagePlan {
    std::vector<qint32> pages;
    qint64 inRange = 0;
};
PagePlan PlanPages(qint32 first, qint32 last, qint32 step);

// A page number field (起点页码, 终点页码, 间隔页码) as a page: its leading number rounded,
// halves to even, kept within 32 bits; 0 for a text without a number.
qint32 PageNumberOf(const QString &field);


inline constexpr int kFetchTimeoutMs = kRequestDeadlineMs;  // what every 同步取网页 caller passes
// Longest address and POST body a run sends, counted after every substitution.
inline constexpr qsizetype kMaxAddressChars = 64 * 1024;

inline constexpr QStringView kWaitingCaption = u"正在采集数据请等待，稍候再操作。。。";  // 采集状态
inline constexpr QStringView kLengthCaptionPrefix = u"上框为过滤后数据源源码 长度";      // Label1(15)

class CollectEngine : public QObject {
    Q_OBJECT

public:
    // dataItems: the window's data-name list; null means one of the engine's own.
    explicit CollectEngine(CollectEnvironment env, store::DataItemList *dataItems = nullptr, QObject *parent = nullptr);
    ~CollectEngine() override;

    CollectionState &state() { return state_; }
    RuleRecord &rule() { return rule_; }
    store::DataItemList &dataItems() { return *dataItems_; }
    // Changes take effect at the next load or request.
    CollectEnvironment &environment() { return env_; }

    XmlHttp &download() { return download_; }  // 下载规则: every asynchronous collection request
    XmlHttp &online() { return online_; }      // 在线规则: the online rule list
    XmlHttp &http1() { return http1_; }        // uXMLHTTP1(0)
    XmlHttp &http2() { return http2_; }        // uXMLHTTP2(0)

    // 点击任务: loads a task entry "type|data source".
    void clickTask(const QString &entry);
    // 加载采集: the full run of a web task; myCookie is the main request's cookie when
    // no pre-collection takes place. The result is in state().currentSource.
    void loadCollection(const QString &task, const QString &myCookie);
    // 载入任务源码: reloads the data source of Text3, with pre-collection.
    void reloadTaskSource();
    // 加载采集源码: loads the data source with the whole-content filter and the markers.
    void loadCollectionSource();
    // The reload of "保存设置": the collection run of the data source (runDataSource), so
    // that the test import afterwards sees the lines the rule collects. The caller runs
    // the test import.
    void reloadAfterSave();
    // 等待请求完成: waits while 下载规则 has a request under way.
    void waitForRequest();
    // The run for the data source of Text3: a local file read line by line, or a web task
    // through 加载采集 without a cookie of its own (every page of the rule's range); the
    // result is cut and filtered once, ready for the test import.
    void runDataSource();

    // What went wrong in the last load or run (refused addresses, failed or timed-out
    // requests, a missing local file), in order; empty when every fetch succeeded.
    // Never holds a cookie. ProblemLine gives the line each is reported by.
    const QList<Status> &lastProblems() const { return problems_; }

    // 发送固定请求 on uXMLHTTP1 towards the configured fixed host; its completion
    // becomes the current source text. Nothing is sent while no fixed host is set
    // (NotConfigured); other refusals as SendFixedRequest.
    [[nodiscard]] Status sendFixedRequest(const QString &address);

    // A local data source as a path: relative paths are taken in the program folder.
    QString localPath(const QString &dataSource) const;

    // Label10: hides the waiting panel at once; the fetch goes on.
    void hideWaitingPanel();

signals:
    void waitingPanelChanged(bool visible);  // 等待窗口 shown or hidden
    void stateChanged();                     // the state or rule changed; refresh the controls

private:
    void setWaitingPanel(bool visible);
    void syncNetwork();  // environment().network onto the four controls
    void onDownloadArrived();
    void onOnlineArrived();
    void onHttp1Arrived();
    void onHttp2Arrived();
    void traceLine(const QString &text);
    QString readLocalLines(const QString &dataSource);
    // True for an ok status; otherwise the status is noted among the problems.
    bool passes(Status status);
    // Refused for a local source that is no regular file or is larger than a response may be.
    [[nodiscard]] Status regularSource(const QString &path) const;
    QString fetchMain(const QString &address, bool usePost, const QString &body, const QString &cookie);
    [[nodiscard]] Status sendAndWait(const QString &address, const QString &method, const QString &body,
                                     const QString &referer, const QString &cookie);
    // Applies the network settings and clears the problems; a local data source is read
    // into the current source (true), a web task is left to the caller (false).
    bool startSourceLoad();
    // OutOfRange when the address (of addressChars characters once substituted) or the
    // body is longer than kMaxAddressChars: nothing is to be sent.
    [[nodiscard]] static Status withinRequestLimits(qsizetype addressChars, const QString &body);
    // The current source taken as one page and prepared (markers, then the filter under
    // its budget); a filter stopped by a limit leaves an empty source and a problem line.
    void prepareSource();
    // How long a text the whole-content filter may build: as long as a response may be.
    qsizetype filterLimit() const;
    QString fetchPage(const QString &address, bool utf8, const QString &cookie);

    // The phases of 加载采集: the pre-collection, the plan of the pages, one page.
    struct PreCollection {
        QString cookie;  // the run's cookie
        QString host;    // the pre-collection's host; empty without one
    };
    struct RunPages {
        PreCollection pre;
        QString task;               // the address part with "[预采集]" substituted
        qsizetype substituted = 0;  // its size with the value substituted
        bool several = false;       // more than one page: problems are named by the page
    };
    PreCollection preCollect(const QString &myCookie);
    PagePlan planRun(const QString &pageTask);
    void collectPage(qint32 page, const RunPages &run, QStringList &fetched, QStringList &prepared);
    // 当前页码 after the rule's 起点页码: the page number only grows.
    qint32 grownFirstPage() const;

    QList<Status> problems_;
    CollectEnvironment env_;
    CollectionState state_;
    RuleRecord rule_;
    store::DataItemList ownItems_;
    store::DataItemList *dataItems_;
    XmlHttp download_;
    XmlHttp online_;
    XmlHttp http1_;
    XmlHttp http2_;
    XmlHttp plain_;  // 同步取网页: one manager for every plain GET of the engine
};

// The line a problem of a run is reported by (the CLI's standard error, the tests).
inline QString ProblemLine(const Status &problem) { return problem.message(); }

// Response headers with every Set-Cookie and Cookie value shown as "***".
QString MaskCookieHeaders(const QString &allHeaders);

}  // namespace lumenra::collect
