#pragma once
// Arithmetic written between braces in a combination text.
#include <QString>
#include <QStringView>

namespace lumenra::text {

// The value of an arithmetic expression: decimal numbers, parentheses, ^, unary minus,
// * and /, \ (integer division), Mod, + and -, in that order from tightest to loosest,
// equal levels from left to right. \ and Mod round both operands to whole numbers
// (halves to even) first. Anything else, a division by zero, a non-finite intermediate
// result, \ or Mod operands outside the signed 32-bit range, or nesting deeper than 64
// levels gives 0.
double Calculate(QStringView expression);  // 计算

// Every "{expression}" replaced by its value: the shortest decimal form, or "0.00" form
// when that is longer than two characters. An empty or unclosed pair ends the work and
// stays as it is, with everything after it.
QString FormatCalculations(const QString &text);  // 格式化其中的计算

}  // namespace lumenra::text
