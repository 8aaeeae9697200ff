// The TDX formula text that reads a custom data item.
#include "app/tdx/formulatext.h"

namespace lumenra::app {

QString FormulaCallText(const QString &number, const QString &name, bool stringData)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString blank = crlf + crlf;
    if (stringData) {
        return QStringLiteral("字符串调用方法") + blank + QStringLiteral("方法1：报价栏目中直接引用自定义数据") +
               blank + QStringLiteral("方法2：在指标中合适位置插入") + blank + QStringLiteral("数据号:=") + number +
               QStringLiteral(";") + blank + QStringLiteral("DRAWTEXT_FIX(C>0,0.004,0.11,0,STRCAT('") + name +
               QStringLiteral("',EXTERNSTR(0, 数据号 ))),COLORRED,LINETHICK2;") + crlf;
    }
    return QStringLiteral("序列调用方法") + blank +
           QStringLiteral("示例在指标中合适位置插入 (具体如何应用可以自己考虑)") + blank + QStringLiteral("数据号:=") +
           number + QStringLiteral(";") + blank + QStringLiteral("数据:=SIGNALS_USER( 数据号 ,0);") + blank +
           QStringLiteral(
               "STICKLINE(数据>0,0,数据,0.5,0),COLORRED;DRAWTEXT(数据>0 AND 数据<10000,数据/1.09,VARCAT(VARCAT('") +
           name + QStringLiteral(":',VAR2STR(数据,2)),'万'));") + blank +
           QStringLiteral("DRAWTEXT(数据>10000,数据/1.09,VARCAT(VARCAT('") + name +
           QStringLiteral(":',VAR2STR(数据/10000,2)),'亿'));") + blank;
}

}  // namespace lumenra::app
