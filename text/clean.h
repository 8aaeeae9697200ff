#pragma once
// Text cleaning of the collection engine: the regular-expression filter and replacement
// lists of a rule, under the limits of a cleaning budget (the cleaning of extracted
// columns is columntext.h).
//
// Lists: "|" separates entries; an entry "pattern{h}replacement" replaces, any other
// entry removes its matches. Patterns are matched ECMAScript-style: letter case ignored,
// every match replaced, "." matching neither CR nor LF, \d ASCII digits only; a
// replacement may use $1..$99, $&, $`, $' and $$. An invalid pattern, or a match that
// runs into the matcher's limits, leaves the text unchanged.
//
// Bounds: no replacement builds a text of more than kMaxBuiltChars characters (the size
// a response may have); a replacement that would is not applied. Under a CleanBudget the
// first such case, or the step's matching time running out, stops the step with a
// problem line naming the entry.
#include "base/result.h"
#include "text/datevars.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringView>

namespace lumenra::text {


inline constexpr qsizetype kMaxBuiltChars = 32 * 1024 * 1024;  // characters of any built text
inline constexpr qint64 kMatchBudgetMs = 10000;                // matching time of one step

// The limits of one cleaning step: the whole-content filter of a page, or the final lists
// and column cleaning of every list item of a test import. Once a limit is reached the
// budget is stopped: every later replacement under it leaves its text as it is, and
// problem() says which limit and which entry.
class CleanBudget {
public:
    explicit CleanBudget(qsizetype maxChars = kMaxBuiltChars, qint64 budgetMs = kMatchBudgetMs);

    bool stopped() const { return !problem_.isEmpty(); }
    // "过滤结果超过 32 MB，已停止：第 N 项" or "过滤用时超过 10 秒，已停止：第 N 项".
    const QString &problem() const { return problem_; }
    qsizetype maxChars() const { return maxChars_; }

    // The entry being applied, as the problem line names it ("第 2 项").
    void setEntry(const QString &entry) { entry_ = entry; }
    // True (and stopped) once the step's time is used up.
    bool outOfTime();
    // Stops the budget for a text that would pass maxChars.
    void stopForSize();

private:
    qsizetype maxChars_;
    qint64 budgetMs_;
    QElapsedTimer clock_;
    QString entry_;
    QString problem_;
};

// False (and the budget of this thread, if any, stopped) when a text of that many
// characters would pass the limit of built texts.
[[nodiscard]] bool WithinBuiltLimit(qsizetype chars);

// Makes a budget the one every replacement of this thread runs under while the scope
// lives (scopes nest; the innermost one counts).
class CleanBudgetScope {
public:
    explicit CleanBudgetScope(CleanBudget &budget);
    ~CleanBudgetScope();
    CleanBudgetScope(const CleanBudgetScope &) = delete;
    CleanBudgetScope &operator=(const CleanBudgetScope &) = delete;

private:
    CleanBudget *previous_;
};

// Every match of the pattern replaced by the expanded replacement.
QString RegexReplace(const QString &text, const QString &pattern, const QString &replacement = {});  // 正则替换

// The whole-content filter: the list (after its date variables) applied to the text.
// Linear in the size of the text for each entry.
QString ApplyFilterList(const QString &text, const QString &list,
                        const Clock &clock = SystemClock());  // 正则替换2
// The same under a budget of its own: the filtered text, or an OutOfRange status with
// the budget's problem line when a limit stopped it (the text is then of no use).
[[nodiscard]] Result<QString> ApplyFilterListBounded(const QString &text, const QString &list, const Clock &clock,
                                                     CleanBudget &budget);

// The three final-list boxes of a rule, as typed.
struct FinalLists {
    QString textFilter;   // 过滤字符2: final filter list for texts
    QString textReplace;  // 最终替换: final replacement list for texts
    QString valueList;    // 过滤字符3: final filter and replacement list for values
};
inline constexpr int kFinalModeValue = 3;  // any other mode is the text mode

// The final filter and replacement lists (values: mode 3) applied to one result.
QString FinalReplace(const QString &text, int mode, const FinalLists &lists,
                     const Clock &clock = SystemClock());  // 进行最终替换

}  // namespace lumenra::text
