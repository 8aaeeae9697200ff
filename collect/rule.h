#pragma once
// The collection rule: the values of the rule-editor fields of the main window, their
// escaping onto one line, rule files "plug\<name>.qov" and the rule sections of the
// settings file.
//
// Values are kept exactly as typed (CR LF stays CR LF); the window's controls show and
// edit this record, never the other way round.
#include "base/result.h"
#include "text/clean.h"
#include "text/datevars.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace lumenra::store {
struct DataItemList;
}

namespace lumenra::collect {

// Selection of a GET/POST drop-down (Combo2, Combo4). None is stored and sent as GET.
enum class MethodChoice { None = -1, Get = 0, Post = 1 };

struct RuleRecord {
    QString listSeparator;                    // Text4 列表分隔符 (line 1, escaped)
    QString dataSeparator;                    // Text5 数据分隔符 (line 2, escaped)
    QString codeIndex;                        // 代码序号 (line 3, raw)
    QString timeIndex;                        // 时间序号 (line 4, raw)
    QString stringIndex;                      // 字符串序号 (line 5, raw)
    QString valueIndex;                       // 数值序号 (line 6, raw)
    QString startMarker;                      // 起点 整体内容起点 (line 7, escaped)
    QString endMarker;                        // 终点 整体内容终点 (line 8, escaped)
    QString timeStart;                        // 时间起点 (line 9, escaped; stored only)
    QString timeEnd;                          // 时间终点 (line 10, escaped; stored only)
    QString fixedTime;                        // 固定时间, "[当日]" = today (line 11, raw in rule files)
    QString filter;                           // 过滤字符 整体过滤字符 (line 12, escaped)
    QString finalFilter;                      // 过滤字符2 字符最终过滤 (line 13, escaped)
    QString finalReplace;                     // 最终替换 字符最终替换 (line 14, escaped)
    QString preAddress;                       // 预先采集 采集网址 (line 15, raw)
    QString preStart;                         // 预起点 内容起点 (line 16, escaped)
    QString preEnd;                           // 预终点 内容终点 (line 17, escaped)
    bool decodeGb2312 = false;                // 不需转码 "编码UTF-8": clear = UTF-8, ticked = GB2312 (line 18)
    QString firstPage = QStringLiteral("0");  // 起点页码 (line 19, number)
    QString lastPage = QStringLiteral("0");   // 终点页码 (line 20, number)
    MethodChoice preMethod = MethodChoice::None;         // Combo2: pre-collection method (line 21)
    MethodChoice mainMethod = MethodChoice::None;        // Combo4: main request method (line 22)
    QString postBody;                                    // Post内容 (line 23, escaped)
    QString referer;                                     // 来路 (line 24, escaped)
    QString combination;                                 // 组合字符串, e.g. "[1][2][3]" (line 25, escaped)
    QString valueFilter;                                 // 过滤字符3 数值最终过滤 (line 26, escaped)
    QString pageInterval = QStringLiteral("0");          // 间隔页码 (line 27, number)
    QString refreshAddress = QStringLiteral("http://");  // 多页采集时刷新指定网址 (line 28, escaped)

    bool prePost() const { return preMethod == MethodChoice::Post; }
    bool mainPost() const { return mainMethod == MethodChoice::Post; }
};

inline constexpr int kRuleFieldLines = 28;  // lines 1..28 of a rule file

// 规则转义: a value onto one line (CR LF and lone CR → "{n}", '"' → "{“}", "[" → "{ぁ}",
// "]" → "{ぃ}", TAB → "{√}", LF → "{×}").
QString EscapeRuleValue(const QString &value);
// 节名转义: a data source as a settings-file section name (also "(" → "{（}", ")" → "{）}").
// Section names are never reversed.
QString EscapeSectionName(const QString &name);
// 规则还原: the reverse of EscapeRuleValue (a lone CR comes back as CR LF).
QString UnescapeRuleValue(const QString &value);

// A number field as stored: the text's leading numeric value as a plain decimal number,
// "0" when it has none ("12abc" gives "12").
QString RuleNumberText(const QString &text);

// 应用规则行: lines 1..28 of a rule file (line 0, the data source, is not touched) applied
// to the rule in order. A missing line stops: the fields set so far keep their new
// values and the result is BadFormat, naming how many lines there are.
[[nodiscard]] Status ApplyRuleLines(const QStringList &lines, RuleRecord &rule);

// The lines of a rule file's text, split at CR LF (a text ending in CR LF has an empty
// last line; an empty text has none).
QStringList SplitRuleFile(const QString &text);

// <programDir>/plug/<name>.qov
QString RuleFilePath(const QString &programDir, const QString &name);

inline constexpr qint64 kMaxRuleFileBytes = 32 * 1024 * 1024;  // as for a page

// The lines of a rule file (code page 936). NotFound when it does not exist; refused
// when it is no regular file, larger than kMaxRuleFileBytes, or UTF-16 or binary.
[[nodiscard]] Result<QStringList> ReadRuleFile(const QString &path);

// Writes [大智慧目录] 目录 and the rule section of the data source (section name
// EscapeSectionName(dataSource)) in the fixed key order. A key whose value would hold
// CR, LF or NUL is refused (nothing more is written) and reported in the status.
[[nodiscard]] Status WriteRuleSettings(const QString &settingsFile, const QString &dzhDirectory,
                                       const QString &dataSource, const RuleRecord &rule,
                                       const store::DataItemList &dataItems);

// "odl.ini" [自动化] 上传 of the program directory: its leading number (0 when absent).
double UploadSetting(const QString &programDir);
// True when UploadSetting is not 0 (upload mode on: the code-number check of the save
// and test import does not apply).
bool UploadModeOn(const QString &programDir);

// The source text cut to what follows the rule's start marker and precedes its end
// marker (a marker that is empty or not found cuts nothing).
void CutMarkers(QString &source, const RuleRecord &rule);

// A page as extraction reads it: cut by the rule's markers, then the whole-content
// filter, which may build at most maxChars characters and has the cleaning budget's
// time per step; a filter stopped by a limit fails the page. Every page goes through
// this once; the filter reads the part between the markers in place.
[[nodiscard]] Result<QString> PreparePage(QString page, const RuleRecord &rule, const text::Clock &clock,
                                          qsizetype maxChars = text::kMaxBuiltChars);
// Prepared pages joined, the list separator between two that are not empty, so that
// the last row of one page never runs into the first of the next.
QString JoinPages(const QStringList &prepared, const QString &listSeparator);
// Every page prepared and the results joined; the first page that fails fails them all.
[[nodiscard]] Result<QString> PreparePages(const QStringList &pages, const RuleRecord &rule, const text::Clock &clock,
                                           qsizetype maxChars = text::kMaxBuiltChars);
// What a page's preparation depends on (the markers, the filter, the list separator):
// a source prepared under another key is prepared again from its pages.
QString PreparationKey(const RuleRecord &rule);

}  // namespace lumenra::collect
