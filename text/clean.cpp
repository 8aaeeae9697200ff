// The cleaning lists of a rule: the whole-content filter and the final lists, entry by
// entry, and the cleaning budget they run under.
#include "text/clean.h"

#include "text/replace.h"

#include "base/textops.h"

#include <utility>

namespace lumenra::text {

namespace {

const QString kReplaceMark = QStringLiteral("{h}");

thread_local CleanBudget *activeBudget = nullptr;

// One list entry: "pattern{h}replacement" replaces, anything else removes its matches.
bool ApplyEntryInto(const QString &text, const QString &entry, QString &out)
{
    const qsizetype mark = entry.indexOf(kReplaceMark);
    if (mark < 0)
        return ReplaceInto(text, entry, {}, out);
    const QString pattern = entry.left(mark);
    const qsizetype from = mark + kReplaceMark.size();
    const qsizetype next = entry.indexOf(kReplaceMark, from);
    const QString replacement = next < 0 ? entry.mid(from) : entry.mid(from, next - from);
    return ReplaceInto(text, pattern, replacement, out);
}

QString ApplyEntry(const QString &text, const QString &entry)
{
    QString out;
    return ApplyEntryInto(text, entry, out) ? out : text;
}

}  // namespace

CleanBudget::CleanBudget(qsizetype maxChars, qint64 budgetMs) : maxChars_(maxChars), budgetMs_(budgetMs)
{
    clock_.start();
}

bool CleanBudget::outOfTime()
{
    if (stopped())
        return true;
    if (clock_.elapsed() <= budgetMs_)
        return false;
    problem_ = QStringLiteral("过滤用时超过 %1 秒，已停止：").arg(budgetMs_ / 1000.0) + entry_;
    return true;
}

void CleanBudget::stopForSize()
{
    if (stopped())
        return;
    const double mb = double(maxChars_) / (1024.0 * 1024.0);
    problem_ = QStringLiteral("过滤结果超过 %1 MB，已停止：").arg(mb) + entry_;
}

CleanBudgetScope::CleanBudgetScope(CleanBudget &budget) : previous_(activeBudget) { activeBudget = &budget; }

CleanBudgetScope::~CleanBudgetScope() { activeBudget = previous_; }

CleanBudget *ActiveBudget() { return activeBudget; }

bool WithinBuiltLimit(qsizetype chars)
{
    if (chars <= (activeBudget ? activeBudget->maxChars() : kMaxBuiltChars))
        return true;
    if (activeBudget)
        activeBudget->stopForSize();
    return false;
}

namespace {

QString EntryName(int number) { return QStringLiteral("第 %1 项").arg(number); }

void NameEntry(const QString &name)
{
    if (activeBudget)
        activeBudget->setEntry(name);
}

}  // namespace

QString ApplyFilterList(const QString &text, const QString &list, const Clock &clock)
{
    const QString entries = ReplaceDateVariables(list, clock);
    NameEntry(EntryName(1));
    if (!entries.contains(kReplaceMark))
        return RegexReplace(text, entries, {});
    if (!entries.contains(u'|'))
        return ApplyEntry(text, entries);
    // Two buffers take turns, so a large page is not copied into fresh memory per entry.
    QString current = text, spare;
    int number = 0;
    for (const QString &entry : Split(entries, QStringLiteral("|"))) {
        NameEntry(EntryName(++number));
        if (ApplyEntryInto(current, entry, spare))
            std::swap(current, spare);
    }
    return current;
}

Result<QString> ApplyFilterListBounded(const QString &text, const QString &list, const Clock &clock,
                                       CleanBudget &budget)
{
    const CleanBudgetScope scope(budget);
    QString out = ApplyFilterList(text, list, clock);
    if (budget.stopped())
        return Status::OutOfRange(QString(), budget.problem());
    return out;
}

QString FinalReplace(const QString &text, int mode, const FinalLists &lists, const Clock &clock)
{
    const bool value = mode == kFinalModeValue;
    const QString filter = ReplaceDateVariables(value ? lists.valueList : lists.textFilter, clock);
    const QString replace = ReplaceDateVariables(value ? lists.valueList : lists.textReplace, clock);
    const QString filterBox = value ? QStringLiteral("数值最终过滤 ") : QStringLiteral("字符最终过滤 ");
    const QString replaceBox = value ? QStringLiteral("数值最终过滤 ") : QStringLiteral("字符最终替换 ");

    QString out = text;
    if (!filter.isEmpty()) {
        NameEntry(filterBox + EntryName(1));
        out = RegexReplace(out, filter, {});
    }
    if (!replace.isEmpty()) {
        NameEntry(replaceBox + EntryName(1));
        if (!replace.contains(kReplaceMark)) {
            out = RegexReplace(out, replace, {});
        } else if (replace.contains(u'|')) {
            int number = 0;
            for (const QString &entry : Split(replace, QStringLiteral("|"))) {
                NameEntry(replaceBox + EntryName(++number));
                if (entry.contains(kReplaceMark))
                    out = ApplyEntry(out, entry);
            }
        } else {
            out = ApplyEntry(out, replace);
        }
    }
    NameEntry(QStringLiteral("列的清理"));
    return ReplaceDateVariables(out, clock);
}

}  // namespace lumenra::text
