#pragma once
// The rule of the extraction benchmarks: a table between <table> and </table>, one item a
// line, fields split at "|", code, time and value in fields 0, 2 and 3.
#include "collect/rule.h"

namespace lumenra::bench {

inline void PrepareTableRule(collect::RuleRecord &r)
{
    r.listSeparator = QStringLiteral("\r\n");
    r.dataSeparator = QStringLiteral("|");
    r.codeIndex = QStringLiteral("0");
    r.timeIndex = QStringLiteral("2");
    r.valueIndex = QStringLiteral("3");
    r.startMarker = QStringLiteral("<table>");
    r.endMarker = QStringLiteral("</table>");
    r.filter = QStringLiteral("<tr>|</tr>");           // whole-content filter
    r.finalReplace = QStringLiteral("年{h}-|月{h}-");  // final replacement list
}

}  // namespace lumenra::bench
