// Whole-content filter benchmark: a generated page of rows run through the filter list
// of three regular-expression entries, against the floor of three plain
// QRegularExpression global replaces of the same patterns over the same text, measured
// in the same run. Then the same at four times the page, to show the work is linear.
//
//   bench_filter [rows] [repetitions]      (default 200000 rows, about 20 MB, 5 runs)
//
// Every figure is the median over the repetitions.
#include "text/clean.h"

#include "benchsupport.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using lumenra::bench::TimeMedian;

QString Page(int rows)
{
    QString page;
    page.reserve(qsizetype(rows) * 104 + 64);
    page += QStringLiteral("<html><body><table>\r\n");
    for (int i = 0; i < rows; ++i) {
        const int code = 600000 + i % 400000;
        page += QStringLiteral("<tr><td class=\"code\">%1</td><td>浦发银行%2</td><td align=right>%3.%4&nbsp;</td>"
                               "<td>2019-09-09</td></tr>\r\n")
                    .arg(code)
                    .arg(i % 97)
                    .arg(i % 1000)
                    .arg(i % 100, 2, 10, QLatin1Char('0'));
    }
    page += QStringLiteral("</table></body></html>\r\n");
    return page;
}

struct Figures {
    qsizetype chars;
    double filter, floor;
};

Figures Measure(int rows, int reps)
{
    const QString page = Page(rows);
    const QString list = QStringLiteral("<td[^>]*>{h}[|</td>{h}]|&nbsp;");
    const lumenra::text::Clock clock = [] { return QDateTime(QDate(2019, 9, 9), QTime(10, 0), Qt::UTC); };

    QString filtered, floored;
    // The larger pages pass the size a response may have; the budget here allows them.
    const double filter = TimeMedian(reps, [&] {
        lumenra::text::CleanBudget budget(page.size() * 2, 1000 * 1000);
        lumenra::Result<QString> r = lumenra::text::ApplyFilterListBounded(page, list, clock, budget);
        filtered = r.ok() ? std::move(r.value) : QString();
    });
    const double floor = TimeMedian(reps, [&] {
        QString s = page;
        s.replace(QRegularExpression(QStringLiteral("<td[^>]*>"), QRegularExpression::CaseInsensitiveOption),
                  QStringLiteral("["));
        s.replace(QRegularExpression(QStringLiteral("</td>"), QRegularExpression::CaseInsensitiveOption),
                  QStringLiteral("]"));
        s.replace(QRegularExpression(QStringLiteral("&nbsp;"), QRegularExpression::CaseInsensitiveOption), QString());
        floored = s;
    });
    if (filtered != floored) {
        std::fprintf(stderr, "bench_filter: the filter and the floor disagree\n");
        std::exit(1);
    }
    return {page.size(), filter, floor};
}

}  // namespace

int main(int argc, char **argv)
{
    int rows = 0, reps = 0;
    if (!lumenra::bench::ReadRowsAndReps(argc, argv, "bench_filter", rows, reps))
        return 2;
    const Figures one = Measure(rows, reps);
    const Figures four = Measure(rows * 4, reps);
    std::printf("page %lld chars: filter %.3f s, floor %.3f s, ratio %.2f\n", (long long)one.chars, one.filter,
                one.floor, one.filter / one.floor);
    std::printf("page %lld chars: filter %.3f s, floor %.3f s, ratio %.2f\n", (long long)four.chars, four.filter,
                four.floor, four.filter / four.floor);
    std::printf("four times the page: %.2f times the filter time\n", four.filter / one.filter);
    return 0;
}
