// The test import in its phases: the settings it needs, the source prepared once, and
// the walk over the list items that turns each into a record line.
#include "extract/testimport.h"

#include "base/cutbetween.h"
#include "base/logtime.h"
#include "base/numtext.h"
#include "base/textrules.h"
#include "extract/columns.h"
#include "extract/pieces.h"
#include "store/market.h"
#include "text/clean.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace lumenra::extract {

namespace {

using collect::CollectionState;
using collect::RuleRecord;

// A series line needs a time whose number is above this.
constexpr double kEarliestSeriesDate = 19600101;

double Number(QStringView text) { return LeadingNumber(text); }

// The settings the import cannot go without; the code number is rewritten as its number
// (upload mode needs none).
Status CheckSettings(RuleRecord &rule, const ExtractContext &context)
{
    if (rule.listSeparator.isEmpty())
        return Status::NotConfigured(kTestImportContext, QStringLiteral("请设置列表分隔符"));
    if (rule.dataSeparator.isEmpty())
        return Status::NotConfigured(kTestImportContext, kDataRequest);
    if (!collect::UploadModeOn(context.programDir)) {
        if (rule.codeIndex.isEmpty())
            return Status::NotConfigured(kTestImportContext, QStringLiteral("请设置代码序号"));
        rule.codeIndex = collect::RuleNumberText(rule.codeIndex);
    }
    return Status::Ok();
}

void ClearResults(ExtractionDisplay &display, TestImportHost &host)
{
    display.records.clear();
    display.codeResult.clear();
    display.timeResult.clear();
    display.stringResult.clear();
    display.valueResult.clear();
    host.recordsCleared();
}

// The markers and the whole-content filter run once over a page: a source prepared
// under this rule stays as it is, one prepared under another rule is prepared again
// from its pages, and any other source is the page itself. A page the filter could not
// finish is no page to take records from: the source is emptied (OutOfRange). The host
// may run the work aside: a window gone meanwhile, or another source loaded meanwhile,
// ends the import (Cancelled) with the state as it is.
Status PrepareSource(const RuleRecord &rule, CollectionState &state, const text::Clock &clock, TestImportHost &host)
{
    QString &source = state.currentSource;
    const QString key = collect::PreparationKey(rule);
    if (state.sourceIsPrepared() && state.preparedFor == key)
        return Status::Ok();
    QStringList raw = state.sourceIsPrepared() ? state.pages : QStringList{source};
    // The work gets copies: window events let through meanwhile may change the rule.
    const QString taken = source;
    std::optional<Result<QString>> ready =
        host.prepare([raw, copy = rule, clock] { return collect::PreparePages(raw, copy, clock); });
    if (!ready)
        return Status::Cancelled(kTestImportContext,
                                 QStringLiteral("the window went away while the source was prepared"));
    // Another source loaded meanwhile is the one to show: this import is over.
    if (state.currentSource.constData() != taken.constData() || state.currentSource.size() != taken.size())
        return Status::Cancelled(kTestImportContext, QStringLiteral("another source was loaded meanwhile"));
    Result<QString> prepared = std::move(*ready);
    if (!prepared.ok()) {
        source.clear();
        state.sourceView.clear();
        return Status::OutOfRange(kTestImportContext, prepared.status.message());
    }
    source = std::move(prepared.value);
    state.markSourcePrepared(std::move(raw), key);
    return Status::Ok();
}

// The walk over the list items of a prepared source.
class ItemWalk {
public:
    ItemWalk(const RuleRecord &rule, const CollectionState &state, const store::DataItemList &dataItems,
             const text::Clock &clock, ExtractionDisplay &display)
        : rule_(rule), display_(display), series_(state.isSeries()), haveItems_(!dataItems.items.empty()),
          singleString_(!rule.stringIndex.isEmpty() && !rule.stringIndex.contains(u','))
    {
        // With entries but none selected the line carries the number of the data-number box.
        const store::DataItem *selected = dataItems.selectedItem();
        dataNumber_ = selected ? QString::number(selected->number) : collect::RuleNumberText(dataItems.dataNumber);
        // One clock reading for the whole import, so that the date variables of the lists
        // cannot change between two list items; with it the cleaning of a time or string
        // column depends on the column text alone, and repeated texts (one date on every
        // row is common) are cleaned once.
        const QDateTime now = clock();
        frozen_ = [now] { return now; };
    }

    // The results of one list item, and its record line when it gives one.
    void take(QStringView item)
    {
        if (!Contains(item, rule_.dataSeparator))
            return;
        SplitViewsInto(item, rule_.dataSeparator, views_);
        const qsizetype highest = static_cast<qsizetype>(views_.size()) - 1;
        ApplyColumnRule(kCodeColumn, rule_, highest, display_, [&](size_t k) { return StripMarketMarks(column(k)); });
        if (!CodeUsable(display_.codeResult)) {
            display_.codeResult.clear();
            return;
        }
        ApplyColumnRule(kTimeColumn, rule_, highest, display_, [&](size_t k) {
            const QString text = column(k);
            return memo(timeMemo_, text, [&] { return TimeFromColumn(text, rule_, frozen_); });
        });
        takeString(highest);
        // The importers' value rule (thousands separators, quotes, full-width digits), as
        // the sequence test shows the value; 0 when none.
        ApplyColumnRule(kValueColumn, rule_, highest, display_, [&](size_t k) {
            return ShortestNumberText(ImportValue(views_[k]).value_or(Number(views_[k])));
        });
        appendRecord();
    }

private:
    static constexpr qsizetype kMemoLimit = 1 << 16;

    QString column(size_t k) const { return views_[k].toString(); }

    // A code of six characters that is a positive number; a control character (a CR or
    // LF among them) or a "|" would break the record line.
    static bool CodeUsable(const QString &code)
    {
        const bool control =
            std::any_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x20 || c == u'|'; });
        return Number(code) > 0 && code.size() == 6 && !control;
    }

    template <class Compute>
    QString memo(QHash<QString, QString> &table, const QString &key, Compute compute)
    {
        if (const auto it = table.constFind(key); it != table.constEnd())
            return *it;
        if (table.size() >= kMemoLimit)
            table.clear();
        QString value = compute();
        table.insert(key, value);
        return value;
    }

    void takeString(qsizetype highest)
    {
        display_.stringResult.clear();
        if (singleString_) {
            ApplyColumnRule(kStringColumn, rule_, highest, display_, [&](size_t k) {
                const QString text = column(k);
                return memo(stringMemo_, text, [&] { return StringColumn(text, rule_, frozen_); });
            });
        } else if (!rule_.stringIndex.isEmpty()) {
            columns_.clear();
            for (QStringView v : views_)
                columns_.push_back(v.toString());
            StringResult(rule_.stringIndex, columns_, rule_, frozen_, display_.stringResult);
        }
    }

    // "code|time,value|" for series data (with a time after 1960); for string data, when
    // a data name is known and the item gives a time or a string,
    // "market|code|data number|time+string|value".
    void appendRecord()
    {
        const ExtractionDisplay &d = display_;
        if (series_) {
            if (Number(d.timeResult) > kEarliestSeriesDate)
                display_.records.append(d.codeResult + u'|' + d.timeResult + u',' + d.valueResult + u'|');
        } else if (haveItems_ && !(d.timeResult.isEmpty() && d.stringResult.isEmpty())) {
            const QString market = QString::number(store::MarketOfCodeNumber(Number(d.codeResult)));
            display_.records.append(market + u'|' + d.codeResult + u'|' + dataNumber_ + u'|' + d.timeResult +
                                    d.stringResult + u'|' + FormatFixed(Number(d.valueResult), 3));
        }
    }

    const RuleRecord &rule_;
    ExtractionDisplay &display_;
    const bool series_;
    const bool haveItems_;
    const bool singleString_;
    QString dataNumber_;
    text::Clock frozen_;
    QHash<QString, QString> timeMemo_, stringMemo_;
    std::vector<QStringView> views_;
    std::vector<QString> columns_;
};

}  // namespace

QString TestImportFailureLine(const QString &dataSource)
{
    return TimeOfDay() + QStringLiteral(" 导入失败 ") + dataSource;
}

Status TestImport(RuleRecord &rule, CollectionState &state, const store::DataItemList &dataItems,
                  const ExtractContext &context, ExtractionDisplay &display, TestImportHost &host)
{
    display.testRow = 1;
    if (state.dataSource.isEmpty())
        return Status::NotFound(kTestImportContext, QStringLiteral("the rule has no data source"));
    // Every refusal and limit is shown and logged the same way.
    const auto fail = [&](Status status) {
        host.showMessage(status.detail());
        host.logFailureLine(TestImportFailureLine(state.dataSource));
        return status;
    };
    if (Status settings = CheckSettings(rule, context); !settings.ok())
        return fail(std::move(settings));

    ClearResults(display, host);
    state.preValue = CutBetween(state.preSource, rule.preStart, rule.preEnd, false, false);
    if (Status prepared = PrepareSource(rule, state, context.clock, host); !prepared.ok()) {
        if (prepared.IsCancelled())
            return prepared;
        host.sourceCut();
        return fail(std::move(prepared));
    }
    const QString &source = state.currentSource;
    state.sourceView = source;
    host.sourceCut();

    // The final lists and the column cleaning of every list item share one budget.
    text::CleanBudget finalBudget;
    const text::CleanBudgetScope finalScope(finalBudget);
    const auto countCaption = [&] { display.countCaption = QString::number(display.records.size()) + kCountSuffix; };
    if (Contains(source, rule.listSeparator)) {
        // The source is held by the state while the items are walked; keep a copy of
        // the text the views point into, since window events may replace the state's.
        const QString walked = source;
        ItemWalk walk(rule, state, dataItems, context.clock, display);
        // The list items are found one at a time: no list of every item is held, and the
        // first one is handled (and window events let through) without a pass over the
        // whole source first.
        const QStringView whole(walked);
        const QString listSeparator = rule.listSeparator;
        qsizetype itemNumber = 1;
        for (qsizetype from = 0; from >= 0;) {
            const qsizetype at = whole.indexOf(listSeparator, from, Qt::CaseSensitive);
            const QStringView item = at < 0 ? whole.mid(from) : whole.mid(from, at - from);
            from = at < 0 ? -1 : at + listSeparator.size();
            walk.take(item);
            countCaption();
            if (finalBudget.stopped())
                return fail(Status::OutOfRange(
                    kTestImportContext, finalBudget.problem() + QStringLiteral("（列表第 %1 条）").arg(itemNumber)));
            ++itemNumber;
            if (!host.itemDone(display.records))
                return Status::Cancelled(kTestImportContext,
                                         QStringLiteral("stopped after list item %1").arg(itemNumber - 1));
        }
    }
    countCaption();
    return Status::Ok();
}

}  // namespace lumenra::extract
