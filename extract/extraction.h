#pragma once
// Extraction of record lines from the collection source: the separator and
// sequence-number checks of the extraction panel, the sequence test of one list item,
// and the test import that builds the record lines of a whole source.
//
// Every routine works on plain objects (the rule, the collection state, the known data
// items and the display state below); the window shows those objects and never feeds a
// widget's text back in, so separators such as CR LF stay exact.
#include "text/datevars.h"
#include "collect/rule.h"
#include "collect/state.h"
#include "store/dataitems.h"

#include <QString>
#include <QStringList>

#include <functional>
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
    QString listCount = QStringLiteral("(0)");  // Label7: occurrences of the list separator
    QString maxIndex = QStringLiteral("(0)");   // Label8: highest sequence number
    bool hintVisible = false;                   // Picture1
    QString hint;                               // Label6
    QStringList picker;                         // List3 entries
    bool pickerVisible = false;                 // List3
    QString pickerTag;                          // List3's tag: the box it serves
    QString codeResult;                         // Label1(10)
    QString timeResult;                         // Label1(9)
    QString stringResult;                       // Label1(8)
    QString valueResult;                        // Label1(7)
    int testRow = 0;                            // 测试行号
    QStringList records;                        // List2: the record lines of the test import
    QString countCaption = QStringLiteral("0"); // Label11
};

inline const QString kTestResultHeading = collect::kTestResultInitial.toString();  // 测试结果's first line
inline const QString kCountSuffix = QStringLiteral("共计条数");

// Where the program's own files lie ("stock.dat", "odl.ini"), and the clock of the date
// variables and of "[当日]".
struct ExtractContext {
    QString programDir;
    collect::Clock clock = collect::SystemClock();
};

// ---- shared rules ----

// The column a sequence-number text names among columns 0..highest: its leading number,
// rounded halves to even. The number is range-checked before any conversion: above the
// highest column (a number too large for an integer included) is AboveHighest, which
// the steps treat as an empty choice; a negative number names no column at all, and the
// step that needs it leaves its output unchanged.
struct ColumnChoice {
    enum Kind { Column, AboveHighest, Negative } kind = Column;
    qsizetype column = 0;
};
ColumnChoice ChooseColumn(const QString &numberText, qsizetype highest);

// The value text for a value column: every "-" removed except one leading minus
// (after blanks) that is directly followed by a digit.
QString StripMinusSigns(const QString &text);

// The code column without "sh", "sz", ".", "SH" and "SZ", removed in this order.
QString StripMarketMarks(const QString &text);

// The time of a time column: tags, control characters, "[", "]" and '"' removed, the
// final text lists applied; seconds since 1970 above 946659661 (the first ten digits) at
// +8 hours, and dates, as yyyymmdd.
QString TimeFromColumn(const QString &column, const collect::RuleRecord &rule, const collect::Clock &clock);

// The ASCII digits of a text, in order.
QString DigitsOnly(const QString &text);

// Value of key name in section 名称 of "stock.dat" in the program directory; empty when
// anything is missing.
QString StockNameToCode(const QString &programDir, const QString &name);

// ---- checks of the extraction panel ----

// List-separator check: reads the raw source.
void CheckListSeparator(const collect::RuleRecord &rule, const QString &source, ExtractionDisplay &display);

enum class CheckOutcome { Skipped, Done, Failed };
// Data-separator check. Failed: the caller shows "数据分隔符设置错误" in a message box.
CheckOutcome CheckDataSeparator(const collect::RuleRecord &rule, const QString &source, ExtractionDisplay &display);
inline const QString kDataSeparatorFailure = QStringLiteral("数据分隔符设置错误");

// Sequence-number check of one of the four boxes; runs the sequence test on list item 1
// when the number is within range. Reads the raw source of the state.
void CheckSequenceNumber(SequenceField field, const collect::RuleRecord &rule, collect::CollectionState &state,
                         const ExtractContext &context, ExtractionDisplay &display);

// Column picker: a click in a sequence-number box shows the picker for it.
void OpenPicker(SequenceField field, ExtractionDisplay &display);
// A click on a picker entry: the text to write into the box the tag names ("" for
// "为空", else the entry's column number), or nothing for an unknown tag. Hides the picker.
struct PickerWrite {
    SequenceField field;
    QString text;
};
std::optional<PickerWrite> ChoosePickerEntry(const QString &entry, ExtractionDisplay &display);

// ---- sequence test ----

// Tests list item number item (0-based) of the raw source; writes the result labels, the
// picker and the state's result box.
void SequenceTest(int item, const collect::RuleRecord &rule, collect::CollectionState &state,
                  const ExtractContext &context, ExtractionDisplay &display);
// "下一条": the next list item.
void NextSequenceTest(const collect::RuleRecord &rule, collect::CollectionState &state, const ExtractContext &context,
                      ExtractionDisplay &display);

// ---- test import ----

// What the test import needs from its caller: message boxes, the operation log, a view
// of the records as they grow, and a point to let window events through after every
// list item.
class TestImportHost {
public:
    virtual ~TestImportHost() = default;
    virtual void showMessage(const QString &text) = 0;      // "提示", OK button
    virtual void logFailureLine(const QString &line) = 0;   // inserted at the top of 任务完成度
    virtual void sourceCut() {}                             // Text1 now shows the cut source
    virtual void recordsCleared() {}                        // List2 emptied
    // Runs work, the cut and filter of the source (which reads only its own copies), and
    // gives its result; a caller may run it aside and let window events through meanwhile.
    // Nothing: the window went away meanwhile and the import stops.
    virtual std::optional<Result<QString>> prepare(const std::function<Result<QString>()> &work) { return work(); }
    // After every list item; records holds every line so far. False stops the import
    // (the window has gone).
    virtual bool itemDone(const QStringList &records) { (void)records; return true; }
};

// Limited: the filter or the final lists reached a limit of their cleaning budget (too
// large a text, too long a time); the message named it and the records are incomplete.
enum class TestImportResult { NoTask, Refused, Stopped, Limited, Finished };

// The test import: cuts and filters the source in place, walks every list item and
// builds the record lines into display.records. The state's sourceView gets the cut
// source; the rule's code number may be rewritten as its number.
TestImportResult TestImport(collect::RuleRecord &rule, collect::CollectionState &state,
                            const store::DataItemList &dataItems, const ExtractContext &context,
                            ExtractionDisplay &display, TestImportHost &host);

// The failure line of the test import: the time of day, " 导入失败 " and the source.
QString TestImportFailureLine(const QString &dataSource);

}  // namespace lumenra::extract
