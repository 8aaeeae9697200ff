// The text cleaning lists of a rule (whole-content filter, final filter, final
// replacement, value list) and the calculation, under a small budget.
// Input: pieces (see TextPieces): filter list, final filter, final replacement, value
// list, page text, combination text. The page is repeated up to 32 K characters when it starts
// with "*", so that patterns meet long texts.
#include "text/calc.h"
#include "text/clean.h"
#include "text/columntext.h"
#include "fuzz_support.h"
#include "fuzz_text.h"

#include <QElapsedTimer>

namespace {

constexpr qsizetype kMaxChars = 256 * 1024;
constexpr qint64 kBudgetMs = 250;

lumenra::text::Clock Fixed()
{
    return [] { return QDateTime(QDate(2016, 1, 1), QTime(9, 30), Qt::UTC); };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace lumenra;
    using namespace lumenra::text;
    const QStringList p = fuzz::TextPieces(data, size, 6);
    QString page = p[4];
    if (page.startsWith(u'*') && page.size() > 1) {
        const QString unit = page.mid(1);
        page.clear();
        while (page.size() < 32 * 1024)
            page += unit;
    }
    QElapsedTimer t;
    t.start();

    // The filter step: within the limit of built text, or stopped with a problem line.
    CleanBudget filterBudget(kMaxChars, kBudgetMs);
    const Result<QString> filtered = ApplyFilterListBounded(page, p[0], Fixed(), filterBudget);
    if (filtered.ok()) {
        LUMENRA_FUZZ_REQUIRE(filtered.value.size() <= std::max(kMaxChars, page.size()), "filtered text over the limit");
        LUMENRA_FUZZ_REQUIRE(!filterBudget.stopped(), "ok although stopped");
    } else {
        LUMENRA_FUZZ_REQUIRE(filterBudget.stopped() && filtered.status.message() == filterBudget.problem(),
                             "a failed filter names its limit");
        LUMENRA_FUZZ_REQUIRE(filterBudget.problem().contains(QStringLiteral("已停止：")),
                             filterBudget.problem().toStdString());
    }

    // The final step over the lines of the page, under one budget.
    FinalLists lists{p[1], p[2], p[3]};
    CleanBudget finalBudget(kMaxChars, kBudgetMs);
    {
        const CleanBudgetScope scope(finalBudget);
        int rows = 0;
        for (const QString &row : page.split(u'\n')) {
            if (finalBudget.stopped() || ++rows > 2000)
                break;
            for (const int mode : {0, kFinalModeValue}) {
                const QString out = FinalReplace(CleanColumnText(row), mode, lists, Fixed());
                // The date variables are expanded after the lists; allow for their growth.
                LUMENRA_FUZZ_REQUIRE(out.size() <= 3 * std::max(kMaxChars, row.size()), "final text over the limit");
            }
        }
    }

    // Calculations stay within the limit of built text and read every expression.
    const QString calculated = FormatCalculations(p[5]);
    LUMENRA_FUZZ_REQUIRE(calculated.size() <= std::max(kMaxBuiltChars, p[5].size()), "calculation over the limit");
    (void)Calculate(p[5]);

    // Bounded time: each step stops at its budget (plus one slice of matching).
    LUMENRA_FUZZ_REQUIRE(t.elapsed() < 4 * kBudgetMs + 4000, "cleaning took " + std::to_string(t.elapsed()) + " ms");
    return 0;
}
