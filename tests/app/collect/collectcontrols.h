#pragma once
// The controls of the collection windows as the tests reach them: found by the object
// names the forms give them (members of control arrays as "Label1(11)"), since each
// window keeps its form to itself. A control that is missing fails the test.
#include "app/widgets/sourcebox.h"
#include "app/widgets/sourceview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>

namespace lumenra::testing {

template <class T>
T *FormControl(const QWidget *root, const char *name)
{
    T *control = root != nullptr ? root->findChild<T *>(QString::fromUtf8(name)) : nullptr;
    if (control == nullptr)
        ADD_FAILURE() << "no control " << name;
    return control;
}

// The controls of the extraction panel.
struct ExtractControls {
    explicit ExtractControls(const QWidget *window) : root(window) {}
    const QWidget *root;
    QLabel *lblText4 = FormControl<QLabel>(root, "lblText4");
    QPlainTextEdit *Text4 = FormControl<QPlainTextEdit>(root, "Text4");
    QLabel *Label7 = FormControl<QLabel>(root, "Label7");
    QLabel *Label1_11 = FormControl<QLabel>(root, "Label1(11)");
    QLabel *lblText5 = FormControl<QLabel>(root, "lblText5");
    QPlainTextEdit *Text5 = FormControl<QPlainTextEdit>(root, "Text5");
    QLabel *Label8 = FormControl<QLabel>(root, "Label8");
    QLabel *Label1_12 = FormControl<QLabel>(root, "Label1(12)");
    QLabel *lbl数据名 = FormControl<QLabel>(root, "lbl数据名");
    QComboBox *数据名 = FormControl<QComboBox>(root, "数据名");
    QComboBox *字符序列 = FormControl<QComboBox>(root, "字符序列");
    QComboBox *Combo1 = FormControl<QComboBox>(root, "Combo1");
    QLabel *lbl数据号 = FormControl<QLabel>(root, "lbl数据号");
    QLineEdit *数据号 = FormControl<QLineEdit>(root, "数据号");
    QLabel *lblLabel5 = FormControl<QLabel>(root, "lblLabel5");
    QLabel *Label5 = FormControl<QLabel>(root, "Label5");
    QLineEdit *Text6 = FormControl<QLineEdit>(root, "Text6");
    QLabel *lbl代码序号 = FormControl<QLabel>(root, "lbl代码序号");
    QLineEdit *代码序号 = FormControl<QLineEdit>(root, "代码序号");
    QLabel *lbl时间序号 = FormControl<QLabel>(root, "lbl时间序号");
    QLineEdit *时间序号 = FormControl<QLineEdit>(root, "时间序号");
    QLabel *lbl字符串序号 = FormControl<QLabel>(root, "lbl字符串序号");
    QLineEdit *字符串序号 = FormControl<QLineEdit>(root, "字符串序号");
    QLabel *lbl数值序号 = FormControl<QLabel>(root, "lbl数值序号");
    QLineEdit *数值序号 = FormControl<QLineEdit>(root, "数值序号");
    QLabel *lbl组合字符串 = FormControl<QLabel>(root, "lbl组合字符串");
    QLineEdit *组合字符串 = FormControl<QLineEdit>(root, "组合字符串");
    QLabel *lbl组合提示 = FormControl<QLabel>(root, "lbl组合提示");
    QLabel *lbl代码结果 = FormControl<QLabel>(root, "lbl代码结果");
    QLabel *Label1_10 = FormControl<QLabel>(root, "Label1(10)");
    QLabel *lbl时间结果 = FormControl<QLabel>(root, "lbl时间结果");
    QLabel *Label1_9 = FormControl<QLabel>(root, "Label1(9)");
    QLabel *lbl数值结果 = FormControl<QLabel>(root, "lbl数值结果");
    QLabel *Label1_7 = FormControl<QLabel>(root, "Label1(7)");
    QLabel *lbl字符串结果 = FormControl<QLabel>(root, "lbl字符串结果");
    QLabel *Label1_8 = FormControl<QLabel>(root, "Label1(8)");
    QPlainTextEdit *测试结果 = FormControl<QPlainTextEdit>(root, "测试结果");
    QPushButton *Command10 = FormControl<QPushButton>(root, "Command10");
    QPushButton *Command7 = FormControl<QPushButton>(root, "Command7");
    QPushButton *Command3 = FormControl<QPushButton>(root, "Command3");
    QPushButton *Command4 = FormControl<QPushButton>(root, "Command4");
    QPushButton *Command8 = FormControl<QPushButton>(root, "Command8");
    QPushButton *Command12 = FormControl<QPushButton>(root, "Command12");
    QPushButton *Command20 = FormControl<QPushButton>(root, "Command20");
    QPushButton *导入大智慧 = FormControl<QPushButton>(root, "导入大智慧");
    QFrame *Picture1 = FormControl<QFrame>(root, "Picture1");
    QLabel *Label6 = FormControl<QLabel>(root, "Label6");
    QPushButton *Command5 = FormControl<QPushButton>(root, "Command5");
    QListWidget *List3 = FormControl<QListWidget>(root, "List3");
};

// The controls of the record panel.
struct RecordControls {
    explicit RecordControls(const QWidget *window) : root(window) {}
    const QWidget *root;
    app::SourceView *Text1 = FormControl<app::SourceView>(root, "Text1");
    QLabel *lblText3 = FormControl<QLabel>(root, "lblText3");
    QLineEdit *Text3 = FormControl<QLineEdit>(root, "Text3");
    QLabel *Label1_15 = FormControl<QLabel>(root, "Label1(15)");
    QListView *List2 = FormControl<QListView>(root, "List2");
    QLabel *Label11 = FormControl<QLabel>(root, "Label11");
    QLabel *lblList2 = FormControl<QLabel>(root, "lblList2");
};

// The controls of the rule editor.
struct RuleControls {
    explicit RuleControls(const QWidget *window) : root(window) {}
    const QWidget *root;
    QGroupBox *Frame1 = FormControl<QGroupBox>(root, "Frame1");
    QGroupBox *Frame2_1 = FormControl<QGroupBox>(root, "Frame2(1)");
    QLabel *lbl采集网址 = FormControl<QLabel>(root, "lbl采集网址");
    QLineEdit *预先采集 = FormControl<QLineEdit>(root, "预先采集");
    QLabel *lbl预起点 = FormControl<QLabel>(root, "lbl预起点");
    QLineEdit *预起点 = FormControl<QLineEdit>(root, "预起点");
    QLabel *lbl预终点 = FormControl<QLabel>(root, "lbl预终点");
    QLineEdit *预终点 = FormControl<QLineEdit>(root, "预终点");
    QComboBox *Combo2 = FormControl<QComboBox>(root, "Combo2");
    QLabel *lbl预采集提示 = FormControl<QLabel>(root, "lbl预采集提示");
    QPlainTextEdit *预采集的结果 = FormControl<QPlainTextEdit>(root, "预采集的结果");
    QGroupBox *Frame2_2 = FormControl<QGroupBox>(root, "Frame2(2)");
    QComboBox *Combo4 = FormControl<QComboBox>(root, "Combo4");
    QCheckBox *不需转码 = FormControl<QCheckBox>(root, "不需转码");
    QLabel *lbl起点页码 = FormControl<QLabel>(root, "lbl起点页码");
    QLineEdit *起点页码 = FormControl<QLineEdit>(root, "起点页码");
    QLabel *lbl终点页码 = FormControl<QLabel>(root, "lbl终点页码");
    QLineEdit *终点页码 = FormControl<QLineEdit>(root, "终点页码");
    QLabel *lblPost内容 = FormControl<QLabel>(root, "lblPost内容");
    QLineEdit *Post内容 = FormControl<QLineEdit>(root, "Post内容");
    QLabel *lbl来路 = FormControl<QLabel>(root, "lbl来路");
    QLineEdit *来路 = FormControl<QLineEdit>(root, "来路");
    QLabel *lbl起点 = FormControl<QLabel>(root, "lbl起点");
    QLineEdit *起点 = FormControl<QLineEdit>(root, "起点");
    QLabel *lbl终点 = FormControl<QLabel>(root, "lbl终点");
    QLineEdit *终点 = FormControl<QLineEdit>(root, "终点");
    QLabel *lbl过滤字符 = FormControl<QLabel>(root, "lbl过滤字符");
    QLineEdit *过滤字符 = FormControl<QLineEdit>(root, "过滤字符");
    QLabel *lbl整体提示 = FormControl<QLabel>(root, "lbl整体提示");
    QGroupBox *Frame2_3 = FormControl<QGroupBox>(root, "Frame2(3)");
    QLabel *lbl时间起点 = FormControl<QLabel>(root, "lbl时间起点");
    QLineEdit *时间起点 = FormControl<QLineEdit>(root, "时间起点");
    QLabel *lbl时间终点 = FormControl<QLabel>(root, "lbl时间终点");
    QLineEdit *时间终点 = FormControl<QLineEdit>(root, "时间终点");
    QLabel *lbl固定时间 = FormControl<QLabel>(root, "lbl固定时间");
    QLineEdit *固定时间 = FormControl<QLineEdit>(root, "固定时间");
    QLabel *lbl当日提示 = FormControl<QLabel>(root, "lbl当日提示");
    QGroupBox *Frame2_4 = FormControl<QGroupBox>(root, "Frame2(4)");
    QLabel *lbl过滤字符2 = FormControl<QLabel>(root, "lbl过滤字符2");
    QLineEdit *过滤字符2 = FormControl<QLineEdit>(root, "过滤字符2");
    QLabel *lbl最终替换 = FormControl<QLabel>(root, "lbl最终替换");
    QLineEdit *最终替换 = FormControl<QLineEdit>(root, "最终替换");
    QLabel *lbl过滤字符3 = FormControl<QLabel>(root, "lbl过滤字符3");
    QLineEdit *过滤字符3 = FormControl<QLineEdit>(root, "过滤字符3");
    QLabel *lbl最终提示 = FormControl<QLabel>(root, "lbl最终提示");
    QGroupBox *Frame2_5 = FormControl<QGroupBox>(root, "Frame2(5)");
    QLabel *lbl采集停顿时间 = FormControl<QLabel>(root, "lbl采集停顿时间");
    QLineEdit *采集停顿时间 = FormControl<QLineEdit>(root, "采集停顿时间");
    QLabel *lbl秒 = FormControl<QLabel>(root, "lbl秒");
    QCheckBox *循环采集 = FormControl<QCheckBox>(root, "循环采集");
    QGroupBox *Frame2_6 = FormControl<QGroupBox>(root, "Frame2(6)");
    QLabel *间隔页码xxx = FormControl<QLabel>(root, "间隔页码xxx");
    QLineEdit *间隔页码 = FormControl<QLineEdit>(root, "间隔页码");
    QLineEdit *多页采集时刷新指定网址 = FormControl<QLineEdit>(root, "多页采集时刷新指定网址");
    QTextBrowser *WebBrowser1 = FormControl<QTextBrowser>(root, "WebBrowser1");
    QPushButton *Command16 = FormControl<QPushButton>(root, "Command16");
    QPushButton *Command14 = FormControl<QPushButton>(root, "Command14");
    QPushButton *Command15 = FormControl<QPushButton>(root, "Command15");
    QPushButton *Command17 = FormControl<QPushButton>(root, "Command17");
    QPushButton *Command18 = FormControl<QPushButton>(root, "Command18");
    QPushButton *Command21 = FormControl<QPushButton>(root, "Command21");
    QLabel *Label9 = FormControl<QLabel>(root, "Label9");
    QFrame *高级设置 = FormControl<QFrame>(root, "高级设置");
    QPushButton *Command9 = FormControl<QPushButton>(root, "Command9");
    QPushButton *操作按钮_0 = FormControl<QPushButton>(root, "操作按钮(0)");
    QPushButton *操作按钮_1 = FormControl<QPushButton>(root, "操作按钮(1)");
    QPushButton *操作按钮_2 = FormControl<QPushButton>(root, "操作按钮(2)");
    std::array<QGroupBox *, 6> panels{Frame2_1, Frame2_2, Frame2_3, Frame2_4, Frame2_5, Frame2_6};
};

// The controls of the rule wizard (Form3).
struct WizardControls {
    explicit WizardControls(const QWidget *window) : root(window) {}
    const QWidget *root;
    QLabel *lbl网址 = FormControl<QLabel>(root, "lbl网址");
    QLineEdit *网址 = FormControl<QLineEdit>(root, "网址");
    QLabel *lbl网址提示 = FormControl<QLabel>(root, "lbl网址提示");
    QLabel *lbl备注 = FormControl<QLabel>(root, "lbl备注");
    QLineEdit *备注 = FormControl<QLineEdit>(root, "备注");
    QLabel *lbl备注提示 = FormControl<QLabel>(root, "lbl备注提示");
    QComboBox *Combo1 = FormControl<QComboBox>(root, "Combo1");
    QComboBox *Combo2 = FormControl<QComboBox>(root, "Combo2");
    QPushButton *Command3 = FormControl<QPushButton>(root, "Command3");
    QPushButton *Command4 = FormControl<QPushButton>(root, "Command4");
    QPushButton *Command1 = FormControl<QPushButton>(root, "Command1");
    QPushButton *Command2 = FormControl<QPushButton>(root, "Command2");
    QRadioButton *Option1 = FormControl<QRadioButton>(root, "Option1");
    QRadioButton *Option2 = FormControl<QRadioButton>(root, "Option2");
    QGroupBox *Frame3 = FormControl<QGroupBox>(root, "Frame3");
    QPlainTextEdit *Text1 = FormControl<QPlainTextEdit>(root, "Text1");
};

// The controls of the source viewer (Form5).
struct ViewerControls {
    explicit ViewerControls(const QWidget *window) : root(window) {}
    const QWidget *root;
    QPushButton *Command22 = FormControl<QPushButton>(root, "Command22");
    QPushButton *Command1 = FormControl<QPushButton>(root, "Command1");
    QPushButton *Command12 = FormControl<QPushButton>(root, "Command12");
    QLabel *lbl原始内容 = FormControl<QLabel>(root, "lbl原始内容");
    app::SourceBox *Text1_0 = FormControl<app::SourceBox>(root, "Text1(0)");
    QLabel *lbl第1步 = FormControl<QLabel>(root, "lbl第1步");
    QPushButton *Command2_0 = FormControl<QPushButton>(root, "Command2(0)");
    app::SourceBox *Text1_1 = FormControl<app::SourceBox>(root, "Text1(1)");
    QPlainTextEdit *分隔符_0 = FormControl<QPlainTextEdit>(root, "分隔符(0)");
    QLabel *lbl第2步 = FormControl<QLabel>(root, "lbl第2步");
    QPushButton *Command2_1 = FormControl<QPushButton>(root, "Command2(1)");
    app::SourceBox *Text1_2 = FormControl<app::SourceBox>(root, "Text1(2)");
    QPlainTextEdit *分隔符_1 = FormControl<QPlainTextEdit>(root, "分隔符(1)");
    QLabel *lbl第3步 = FormControl<QLabel>(root, "lbl第3步");
    QListWidget *List1 = FormControl<QListWidget>(root, "List1");
    QPlainTextEdit *分隔符_2 = FormControl<QPlainTextEdit>(root, "分隔符(2)");
    QLabel *lbl第4步 = FormControl<QLabel>(root, "lbl第4步");
    app::SourceBox *Text1_3 = FormControl<app::SourceBox>(root, "Text1(3)");
    QPlainTextEdit *分隔符_3 = FormControl<QPlainTextEdit>(root, "分隔符(3)");
    QLabel *lbl第5步 = FormControl<QLabel>(root, "lbl第5步");
    QListWidget *List2 = FormControl<QListWidget>(root, "List2");
    QFrame *Picture1 = FormControl<QFrame>(root, "Picture1");
    QLabel *lbl查找提示 = FormControl<QLabel>(root, "lbl查找提示");
    QLabel *Label1 = FormControl<QLabel>(root, "Label1");
    QLineEdit *Text2 = FormControl<QLineEdit>(root, "Text2");
    QPushButton *Command3 = FormControl<QPushButton>(root, "Command3");
    QLabel *lblF3 = FormControl<QLabel>(root, "lblF3");
    QLabel *Label4 = FormControl<QLabel>(root, "Label4");
    std::array<app::SourceBox *, 4> boxes{Text1_0, Text1_1, Text1_2, Text1_3};
    std::array<QPlainTextEdit *, 4> markers{分隔符_0, 分隔符_1, 分隔符_2, 分隔符_3};
};

}  // namespace lumenra::testing
