// The formula text that reads a custom data item, byte for byte.
#include "tdxtest.h"

namespace lumenra::app {
namespace {

TEST(FormulaText, BothKindsByteForByte)
{
    // The last argument picks the kind: false gives the series text, true the string text. In the
    // series text a value such as 14534 falls to the second DRAWTEXT, which divides it by 10000
    // and shows 1.45 with 亿.
    const QString series = FormulaCallText(QStringLiteral("5"), QStringLiteral("北向资金"), false);
    EXPECT_EQ(series,
              QStringLiteral("序列调用方法\r\n\r\n"
                             "示例在指标中合适位置插入 (具体如何应用可以自己考虑)\r\n\r\n"
                             "数据号:=5;\r\n\r\n"
                             "数据:=SIGNALS_USER( 数据号 ,0);\r\n\r\n"
                             "STICKLINE(数据>0,0,数据,0.5,0),COLORRED;DRAWTEXT(数据>0 AND 数据<10000,数据/1.09,"
                             "VARCAT(VARCAT('北向资金:',VAR2STR(数据,2)),'万'));\r\n\r\n"
                             "DRAWTEXT(数据>10000,数据/1.09,VARCAT(VARCAT('北向资金:',VAR2STR(数据/10000,2)),'亿'));\r\n\r\n"));
    // Empty lines separate the text lines, so the title is at index 0, the example at 2 and the
    // number at 4.
    const QStringList lines = series.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[4], QStringLiteral("数据号:=5;"));

    EXPECT_EQ(FormulaCallText(QStringLiteral("12"), QStringLiteral("简称"), true),
              QStringLiteral("字符串调用方法\r\n\r\n"
                             "方法1：报价栏目中直接引用自定义数据\r\n\r\n"
                             "方法2：在指标中合适位置插入\r\n\r\n"
                             "数据号:=12;\r\n\r\n"
                             "DRAWTEXT_FIX(C>0,0.004,0.11,0,STRCAT('简称',EXTERNSTR(0, 数据号 ))),COLORRED,LINETHICK2;\r\n"));
    // Without a number and a name the text is still built, with an empty pair of quotes in place
    // of the name.
    EXPECT_TRUE(FormulaCallText(QString(), QString(), true).contains(QStringLiteral("STRCAT('',")));
}

}  // namespace
}  // namespace lumenra::app
