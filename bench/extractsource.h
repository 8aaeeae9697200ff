#pragma once
// The source of the test-import benchmarks: a generated series table of 10 columns per
// list item (about 20 MB as a GBK file at 200,000 items), with the table rule, a final
// text filter and a final replacement list.
#include "collect/rule.h"
#include "collect/state.h"
#include "tablerule.h"

#include <QString>

namespace lumenra::bench {

inline QString TableSource(int items)
{
    QString s;
    s.reserve(qsizetype(items) * 104 + 64);
    s += QStringLiteral("<table>\r\n代码|名称|日期|收盘|涨跌|成交量|成交额|换手|市盈率|备注\r\n");
    for (int i = 0; i < items; ++i) {
        s += QStringLiteral(
                 "<tr>%1%2|浦发银行|2019-09-%3|%4.%5|-0.%6|%7万|%8|1.2%|15.3|正常 trading day, no remark</tr>\r\n")
                 .arg(i % 2 ? QStringLiteral("sh") : QStringLiteral("sz"))
                 .arg(600000 + i % 300000)
                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                 .arg(i % 1000)
                 .arg(i % 100, 2, 10, QLatin1Char('0'))
                 .arg(i % 10)
                 .arg(100 + i % 9000)
                 .arg(12345678 + i);
    }
    s += QStringLiteral("</table>\r\n");
    return s;
}

inline void PrepareTableSourceRule(collect::RuleRecord &r)
{
    PrepareTableRule(r);
    r.finalFilter = QStringLiteral("广告");  // final text filter
}

// The collection state of a test import of the source as a series.
inline collect::CollectionState TableSourceState(const QString &source)
{
    collect::CollectionState state;
    state.dataSource = QStringLiteral("bench.txt");
    state.dataKind = QStringLiteral("序列");
    state.currentSource = source;
    return state;
}

}  // namespace lumenra::bench
