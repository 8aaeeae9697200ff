#pragma once
// What the extraction panel shows besides the rule and the collection state: the two
// status labels and their colours, the four sequence-number boxes by name, the result
// labels, the column picker and the record lines of the test import; and the context
// every extraction step reads (the program's folder and the clock).
#include "collect/rule.h"
#include "collect/state.h"
#include "text/datevars.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lumenra::extract {

// Colours of the status labels: black for success, dark red (red component 192) for an
// error or a request.
enum class StatusColour { Black, DarkRed };
inline constexpr unsigned kColourBlack = 0x000000;
inline constexpr unsigned kColourDarkRed = 0xC00000;  // RGB(192, 0, 0)
inline unsigned ColourValue(StatusColour c) { return c == StatusColour::Black ? kColourBlack : kColourDarkRed; }

struct StatusLabel {
    QString text;
    StatusColour colour = StatusColour::DarkRed;
    bool operator==(const StatusLabel &) const = default;
};

// The four sequence-number boxes.
enum class SequenceField { Code, Time, String, Value };
QString FieldName(SequenceField field);  // "代码序号", "时间序号", "字符串序号", "数值序号"
std::optional<SequenceField> FieldByName(const QString &name);
QString &FieldText(collect::RuleRecord &rule, SequenceField field);
const QString &FieldText(const collect::RuleRecord &rule, SequenceField field);

// What the extraction panel shows besides the rule and the collection state.
struct ExtractionDisplay {
    StatusLabel listStatus{QStringLiteral("请设置列表分隔符 一般为一个换行符（回车）")};  // Label1(11)
    StatusLabel dataStatus{QStringLiteral("请设置数据分隔符，一般为|或一个空格")};        // Label1(12)
    QString listCount = QStringLiteral("(0)");   // Label7: occurrences of the list separator
    QString maxIndex = QStringLiteral("(0)");    // Label8: highest sequence number
    bool hintVisible = false;                    // Picture1
    QString hint;                                // Label6
    QStringList picker;                          // List3 entries
    bool pickerVisible = false;                  // List3
    QString pickerTag;                           // List3's tag: the box it serves
    QString codeResult;                          // Label1(10)
    QString timeResult;                          // Label1(9)
    QString stringResult;                        // Label1(8)
    QString valueResult;                         // Label1(7)
    int testRow = 0;                             // 测试行号
    QStringList records;                         // List2: the record lines of the test import
    QString countCaption = QStringLiteral("0");  // Label11
};

// The texts of the status labels and of the picker's first entry.
inline const QString kListOk = QStringLiteral("列表分隔符设置成功");
inline const QString kListWrong = QStringLiteral("列表分隔符设置错误");
inline const QString kDataOk = QStringLiteral("数据分隔符设置成功");
inline const QString kDataRequest = QStringLiteral("请设置数据分隔符");
inline const QString kDataSeparatorFailure = QStringLiteral("数据分隔符设置错误");
inline const QString kEmptyEntry = QStringLiteral("为空");

inline const QString kTestResultHeading = collect::kTestResultInitial.toString();  // 测试结果's first line
inline const QString kCountSuffix = QStringLiteral("共计条数");

// Where the program's own files lie ("stock.dat", "odl.ini"), and the clock of the date
// variables and of "[当日]".
struct ExtractContext {
    QString programDir;
    text::Clock clock = text::SystemClock();
};

}  // namespace lumenra::extract
