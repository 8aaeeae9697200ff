// The checks of the extraction panel: separators, sequence numbers and the column picker.
#include "extractfixture.h"

#include <vector>

namespace lumenra::extract {
namespace {

using collect::CollectionState;
using collect::RuleRecord;

// Counts here are the highest number, not how many pieces there are. Two CR LF make the items 0 to
// 2, hence "(2)". The data check then looks at list item 1, "c|d |e", whose columns run from 0 to
// 2; item 0, "a|b", would have given "(1)". The picker starts with the entry for an empty box and
// goes on with "number|text", where "d " has lost its trailing blank.
TEST_F(ExtractTest, SeparatorChecksReportCountsColoursAndPicker)
{
    const QString source = QStringLiteral("a|b") + CRLF + QStringLiteral("c|d |e") + CRLF + QStringLiteral("f");
    CheckListSeparator(rule, source, display);
    EXPECT_EQ(display.listStatus, (StatusLabel{QStringLiteral("列表分隔符设置成功"), StatusColour::Black}));
    EXPECT_EQ(display.listCount, QStringLiteral("(2)"));
    EXPECT_EQ(CheckDataSeparator(rule, source, display).code(), ErrorCode::None);
    EXPECT_EQ(display.dataStatus, (StatusLabel{QStringLiteral("数据分隔符设置成功"), StatusColour::Black}));
    EXPECT_EQ(display.maxIndex, QStringLiteral("(2)"));
    EXPECT_EQ(display.picker, (QStringList{QStringLiteral("为空"), QStringLiteral("0|c"), QStringLiteral("1|d"),
                                           QStringLiteral("2|e")}));
    EXPECT_EQ(ColourValue(StatusColour::DarkRed), 0xC00000u);
    EXPECT_EQ(ColourValue(StatusColour::Black), 0u);
}

// Each row runs both checks on one source and fixes what either may write to the display when a
// separator is unusable.
TEST_F(ExtractTest, SeparatorCheckFailures)
{
    struct Row {
        const char *what;
        QString source, list, data;
        StatusLabel listStatus;
        QString listCount;
        ErrorCode outcome;
        QString dataText;  // empty: left at its initial text
        QString maxIndex;
    };
    // Taken from an unused display, so that a row can say "this label was left alone" without
    // spelling out the initial text.
    const StatusLabel initialList = ExtractionDisplay().listStatus;
    const QString initialData = ExtractionDisplay().dataStatus.text;
    // The outcome and the label are separate answers. In "a|b", "c", "d|e" the list item 1 is "c",
    // so the data label turns to an error although items 0 and 2 hold a "|", yet the code is None.
    // NotFound stands for a list separator that does not occur in the source, BadFormat for an
    // empty one; both leave the data label as it was.
    const std::vector<Row> rows = {
        {"no list separator in the source", QStringLiteral("a|b c|d"), CRLF, QStringLiteral("|"),
         {QStringLiteral("列表分隔符设置错误"), StatusColour::DarkRed}, QStringLiteral("(0)"), ErrorCode::NotFound,
         initialData, QStringLiteral("(0)")},
        {"list item 1 without the data separator", QStringLiteral("a|b\r\nc\r\nd|e"), CRLF, QStringLiteral("|"),
         {QStringLiteral("列表分隔符设置成功"), StatusColour::Black}, QStringLiteral("(2)"), ErrorCode::None,
         QStringLiteral("数据分隔符设置错误"), QStringLiteral("(0)")},
        {"empty data separator", QStringLiteral("a|b\r\nc|d"), CRLF, QString(),
         {QStringLiteral("列表分隔符设置成功"), StatusColour::Black}, QStringLiteral("(1)"), ErrorCode::None,
         QStringLiteral("请设置数据分隔符"), QStringLiteral("(0)")},
        {"empty list separator: no list item 1", QStringLiteral("a|b\r\nc|d"), QString(), QStringLiteral("|"),
         initialList, QStringLiteral("(0)"), ErrorCode::BadFormat, initialData, QStringLiteral("(0)")},
        {"empty source", QString(), CRLF, QStringLiteral("|"), {QStringLiteral("列表分隔符设置错误"), StatusColour::DarkRed},
         QStringLiteral("(0)"), ErrorCode::NotFound, initialData, QStringLiteral("(0)")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new display for each row: a label written by the row before would pass for one that
        // this row left alone or set.
        ExtractionDisplay d;
        rule.listSeparator = row.list;
        rule.dataSeparator = row.data;
        CheckListSeparator(rule, row.source, d);
        EXPECT_EQ(d.listStatus, row.listStatus);
        EXPECT_EQ(d.listCount, row.listCount);
        const Status checked = CheckDataSeparator(rule, row.source, d);
        EXPECT_EQ(checked.code(), row.outcome);
        if (checked.IsBadFormat()) {
            EXPECT_EQ(checked.detail(), kDataSeparatorFailure) << "the text the window shows";
        }
        EXPECT_EQ(d.dataStatus.text, row.dataText);
        // The rows that change this label all report an error, so the expected colour needs no
        // column of its own.
        if (row.dataText != initialData) {
            EXPECT_EQ(d.dataStatus.colour, StatusColour::DarkRed);
        }
        EXPECT_EQ(d.maxIndex, row.maxIndex);
    }
}

// Item 1 of the source is "c|d|e", so 2 is the highest number a box may hold. A bad code, time or
// value number shows a hint and keeps the sequence test from running, while a bad string list
// shows its hint and the test runs all the same.
TEST_F(ExtractTest, SequenceNumberChecks)
{
    const QString source = QStringLiteral("a|b") + CRLF + QStringLiteral("c|d|e") + CRLF + QStringLiteral("f");
    struct Row {
        const char *what;
        SequenceField field;
        QString text;
        bool hint;
        QString hintText;
        bool tested;
    };
    // "1e300" must get the same hint as "3", which needs the comparison to come before any
    // conversion to an integer. For a string list the last entry decides about the hint: "9,1"
    // passes though 9 is too high, "1,9" does not. An emptied value box hides the old hint and
    // runs the test; an emptied string box does neither.
    const std::vector<Row> rows = {
        {"code within range", SequenceField::Code, QStringLiteral("2"), false, {}, true},
        {"code above the highest", SequenceField::Code, QStringLiteral("3"), true, QStringLiteral("代码序号当前最多设置2"), false},
        {"code far too large for an integer", SequenceField::Code, QStringLiteral("1e300"), true,
         QStringLiteral("代码序号当前最多设置2"), false},
        {"time not numeric", SequenceField::Time, QStringLiteral("x1"), true, QStringLiteral("时间序号只能使用数字"), false},
        {"value not numeric", SequenceField::Value, QStringLiteral("1a"), true, QStringLiteral("数值序号只能使用数字"), false},
        {"string not numeric is column 0", SequenceField::String, QStringLiteral("x1"), false, {}, true},
        {"empty box passes", SequenceField::Value, QString(), false, {}, true},
        {"string list ends with an entry in range", SequenceField::String, QStringLiteral("9,1"), false, {}, true},
        {"string list ends with an entry out of range", SequenceField::String, QStringLiteral("1,9"), true,
         QStringLiteral("字符串序号当前最多设置2"), true},
        {"string box emptied runs nothing", SequenceField::String, QString(), true, QStringLiteral("old"), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The check gets copies of the rule and the state, so that no row works on what an earlier
        // one left behind.
        RuleRecord r = rule;
        FieldText(r, row.field) = row.text;
        CollectionState s = state;
        s.currentSource = source;
        // A marker no test would produce: if it is still there afterwards, the sequence test did
        // not run.
        s.testResult = QStringLiteral("untouched");
        ExtractionDisplay d;
        // With the hint already showing, a row without a hint proves that the check hides it, and
        // the last row proves that the check returned without touching it.
        d.hintVisible = true;  // a hint left over from an earlier edit
        d.hint = QStringLiteral("old");
        CheckSequenceNumber(row.field, r, s, context, d);
        EXPECT_EQ(d.hintVisible, row.hint);
        if (row.hint) {
            EXPECT_EQ(d.hint, row.hintText);
        }
        EXPECT_EQ(s.testResult != QStringLiteral("untouched"), row.tested);
        if (row.tested) {
            EXPECT_EQ(s.testResult, QStringLiteral("[0]c [1]d [2]e "));
        }
    }
}

// Without a usable list item 1 there is no highest column to compare with, so code number 7 draws
// no hint. The first source has no CR LF at all; in the second, item 1 is "c" without a "|", which
// shows in the data label but still runs no test.
TEST_F(ExtractTest, SequenceCheckWithoutSeparatorsInTheSourceIsSilent)
{
    state.currentSource = QStringLiteral("a|b c|d");
    rule.codeIndex = QStringLiteral("7");
    CheckSequenceNumber(SequenceField::Code, rule, state, context, display);
    EXPECT_FALSE(display.hintVisible);
    EXPECT_TRUE(state.testResult.isEmpty());

    state.currentSource = QStringLiteral("a|b\r\nc\r\nd|e");
    CheckSequenceNumber(SequenceField::Code, rule, state, context, display);
    EXPECT_EQ(display.dataStatus.text, QStringLiteral("数据分隔符设置错误"));
    EXPECT_TRUE(state.testResult.isEmpty());
}

// The tag set on opening is the sole link between the picker and the box it serves: choosing an
// entry looks up the field by that name, takes the text before the "|" and closes the picker.
TEST_F(ExtractTest, PickerWritesTheChosenColumn)
{
    OpenPicker(SequenceField::Time, display);
    EXPECT_TRUE(display.pickerVisible);
    EXPECT_EQ(display.pickerTag, QStringLiteral("时间序号"));
    std::optional<PickerWrite> w = ChoosePickerEntry(QStringLiteral("3|2019-09-09"), display);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->field, SequenceField::Time);
    EXPECT_EQ(w->text, QStringLiteral("3"));
    EXPECT_FALSE(display.pickerVisible);

    OpenPicker(SequenceField::Code, display);
    w = ChoosePickerEntry(QStringLiteral("为空"), display);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->field, SequenceField::Code);
    EXPECT_TRUE(w->text.isEmpty());

    // A tag that names no sequence-number box gives no write at all, rather than one to a default
    // field.
    display.pickerTag = QStringLiteral("Text4");
    EXPECT_FALSE(ChoosePickerEntry(QStringLiteral("1|x"), display));
}

}  // namespace
}  // namespace lumenra::extract
