#pragma once
// The state a collection run keeps between steps: the current source text that
// extraction reads, the pre-collection page and value, the page number and the texts
// the hidden controls of the main window show. Strings empty and numbers zero at start.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>

namespace lumenra::collect {

inline constexpr auto kDataKindSeries = u"序列";                    // Label5 for series data
inline constexpr auto kDataKindString = u"字符串";                  // Label5 for string data
inline constexpr QStringView kTestResultInitial = u"序号测试结果";  // 测试结果 before a sequence test

struct CollectionState {
    QString currentSource;   // 当前源码: input of the extraction steps
    QString preSource;       // 预采集源码: raw page of the last pre-collection
    QString preValue;        // 预采集值: cut from preSource, substituted for "[预采集]"
    qint32 currentPage = 0;  // 当前页码: substituted for "[页码]"; only grows

    QString dataSource;                // Text3 数据源文件名: a local path, or "【remark】address"
    QString sourceView;                // Text1: the source text as shown (set by the loaders)
    QString dataKind;                  // Label5: "序列" or "字符串" (anything but "序列" is string data)
    QString lengthCaption;             // Label1(15): "上框为过滤后数据源源码 长度" + length
    QString testResult;                // 测试结果: result box of the sequence test
    QString preResult;                 // 预采集的结果: pre-collection display (not saved)
    bool waitingPanelVisible = false;  // 等待窗口 with 采集状态 and the close label Label10

    // The pages the current source was prepared from, as fetched or read (before the
    // markers and the whole-content filter), and the source as prepared, sharing
    // currentSource's text while that is unchanged; preparedFor is the rule's
    // PreparationKey then. A page is cut and filtered once; with another rule the pages
    // are prepared again, never the prepared text a second time.
    QStringList pages;
    QString preparedSource;
    QString preparedFor;

    bool isSeries() const { return dataKind == QStringView(kDataKindSeries); }
    bool sourceIsPrepared() const
    {
        return !currentSource.isEmpty() && currentSource.size() == preparedSource.size() &&
               currentSource.constData() == preparedSource.constData();
    }
    void markSourcePrepared(QStringList raw, const QString &key)
    {
        pages = std::move(raw);
        preparedSource = currentSource;
        preparedFor = key;
    }
};

}  // namespace lumenra::collect
