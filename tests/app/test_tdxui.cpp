// The TDX windows and hidden tools of the main window: Form4 (user blocks), Form6
// (formula text), the signal editor, the 菜单 entries and the advanced mode.
#include "apptest.h"

#include "app/collectui/collectui.h"
#include "app/form4.h"
#include "app/form6.h"
#include "app/formulatext.h"
#include "app/mainwindow.h"
#include "app/tdxdialogs.h"
#include "app/tdxpanel.h"
#include "base/ini.h"
#include "base/programfiles.h"
#include "collect/run.h"
#include "store/backup.h"
#include "store/tdx/blocks.h"
#include "store/tdx/datacfg.h"
#include "store/tdx/signals.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace lumenra::app {
namespace {

using lumenra::testing::Native;
using lumenra::testing::ReadBytes;
using lumenra::testing::RecordingMessages;
using lumenra::testing::WriteBytes;
using lumenra::testing::WriteGbk;
using namespace lumenra::store::tdx;

// Answers questions and input boxes from queues and keeps what was asked.
class ScriptedDialogs : public TdxDialogs {
public:
    bool askYesNo(const QString &title, const QString &text) override
    {
        asked.push_back(title + u'|' + text);
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes;
    }
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &defaultText,
                                 QPoint topLeft) override
    {
        inputs.push_back(prompt + u'|' + title + u'|' + defaultText);
        inputAt = topLeft;
        if (typed.empty())
            return std::nullopt;
        const QString t = typed.front();
        typed.pop_front();
        return t;
    }
    void error(const QString &title, const QString &text) override { errors.push_back(title + u'|' + text); }

    std::deque<bool> answers;
    std::deque<QString> typed;
    QStringList asked, inputs, errors;
    QPoint inputAt;
};

class TdxWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        ASSERT_TRUE(tdx_.isValid());
        ASSERT_TRUE(QDir(tdx_.path()).mkpath(QStringLiteral("T0002/signals/signals_user_99")));
    }

    QString prog() const { return Native(prog_.path()) + QDir::separator(); }
    QString tdxRoot() const { return Native(tdx_.path()); }
    QString tdxFile(const QString &rel) const { return tdx_.path() + QLatin1Char('/') + rel; }

    std::unique_ptr<Form1> start()
    {
        auto w = std::make_unique<Form1>(prog(), &messages_);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        auto *timer = w->findChild<QTimer *>(QStringLiteral("延迟读取默认"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000));
        w->findChild<QLineEdit *>(QStringLiteral("大智慧目录"))->setText(tdxRoot());
        w->tdxPanel()->setDialogs(&dialogs_);
        return w;
    }

    template <class T>
    static T *child(const QObject &w, const QString &name)
    {
        T *c = w.findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static void click(const QObject &w, const QString &button) { child<QPushButton>(w, button)->click(); }
    static QString plain(const QObject &w, const QString &name) { return child<QPlainTextEdit>(w, name)->toPlainText(); }
    static void setPlain(const QObject &w, const QString &name, const QString &text)
    {
        child<QPlainTextEdit>(w, name)->setPlainText(text);
    }
    static QStringList items(const QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto &m : messages_.shown)
            out << m.text;
        return out;
    }

    QTemporaryDir prog_, tdx_;
    RecordingMessages messages_;
    ScriptedDialogs dialogs_;
};

// ---- Form6 ----

TEST(FormulaText, BothKindsByteForByte)
{
    const QString series = FormulaCallText(QStringLiteral("5"), QStringLiteral("北向资金"), false);
    EXPECT_EQ(series,
              QStringLiteral("序列调用方法\r\n\r\n"
                             "示例在指标中合适位置插入 (具体如何应用可以自己考虑)\r\n\r\n"
                             "数据号:=5;\r\n\r\n"
                             "数据:=SIGNALS_USER( 数据号 ,0);\r\n\r\n"
                             "STICKLINE(数据>0,0,数据,0.5,0),COLORRED;DRAWTEXT(数据>0 AND 数据<10000,数据/1.09,"
                             "VARCAT(VARCAT('北向资金:',VAR2STR(数据,2)),'万'));\r\n\r\n"
                             "DRAWTEXT(数据>10000,数据/1.09,VARCAT(VARCAT('北向资金:',VAR2STR(数据/10000,2)),'亿'));\r\n\r\n"));
    const QStringList lines = series.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[4], QStringLiteral("数据号:=5;"));

    EXPECT_EQ(FormulaCallText(QStringLiteral("12"), QStringLiteral("简称"), true),
              QStringLiteral("字符串调用方法\r\n\r\n"
                             "方法1：报价栏目中直接引用自定义数据\r\n\r\n"
                             "方法2：在指标中合适位置插入\r\n\r\n"
                             "数据号:=12;\r\n\r\n"
                             "DRAWTEXT_FIX(C>0,0.004,0.11,0,STRCAT('简称',EXTERNSTR(0, 数据号 ))),COLORRED,LINETHICK2;\r\n"));
    EXPECT_TRUE(FormulaCallText(QString(), QString(), true).contains(QStringLiteral("STRCAT('',")));
}

TEST_F(TdxWindowTest, Command19ShowsTheTextOfTheChosenItemAndReplacesItOnTheNextClick)
{
    WriteBytes(tdxFile(QStringLiteral("T0002/signals/datacfg.dat")),
               EncodeDataConfigFile({{5, 1, codec::Encode(QStringLiteral("北向资金")), "0712"},
                                     {12, 0, codec::Encode(QStringLiteral("简称")), "0713"}}));
    auto w = start();
    TdxPanel *panel = w->tdxPanel();
    panel->readDataItems();
    auto *names = child<QComboBox>(*w, QStringLiteral("数据名"));
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->itemData(1).toInt(), 12);
    EXPECT_EQ(child<QComboBox>(*w, QStringLiteral("字符序列"))->itemText(1), QStringLiteral("0"));

    // Choosing an item sets the data number and the kind caption.
    names->setCurrentIndex(0);
    QMetaObject::invokeMethod(names, "activated", Q_ARG(int, 0));
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("数据号"))->text(), QStringLiteral("5"));
    EXPECT_EQ(child<QLabel>(*w, QStringLiteral("Label5"))->text(), QStringLiteral("序列"));
    // One list behind both sides: the collection engine sees the items and the choice.
    const store::DataItemList &known = w->collectUi()->engine().dataItems();
    ASSERT_EQ(known.items.size(), 2u);
    EXPECT_EQ(known.items[1].name, QStringLiteral("简称"));
    EXPECT_EQ(known.selected, 0);
    EXPECT_EQ(known.dataNumber, QStringLiteral("5"));
    EXPECT_EQ(w->collectUi()->engine().state().dataKind, QStringLiteral("序列"));

    click(*w, QStringLiteral("Command19"));
    Form6 *form6 = panel->form6();
    ASSERT_NE(form6, nullptr);
    EXPECT_TRUE(form6->isVisible());
    EXPECT_EQ(form6->windowTitle(), QStringLiteral("公式调用"));
    EXPECT_TRUE(form6->windowFlags().testFlag(Qt::Dialog));  // no taskbar entry, no minimize or maximize box
    EXPECT_FALSE(form6->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(form6->minimumSize(), form6->maximumSize());
    EXPECT_EQ(child<QPlainTextEdit>(*form6, QStringLiteral("Text1"))->geometry(), form6->rect());
    EXPECT_EQ(form6->formulaText(), FormulaCallText(QStringLiteral("5"), QStringLiteral("北向资金"), false));
    // The box shows the same text (with plain line breaks, as text boxes hold them).
    QString shown = form6->formulaText();
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(plain(*form6, QStringLiteral("Text1")), shown);

    names->setCurrentIndex(1);
    QMetaObject::invokeMethod(names, "activated", Q_ARG(int, 1));
    click(*w, QStringLiteral("Command19"));
    EXPECT_EQ(panel->form6(), form6);  // one window, its whole text replaced
    EXPECT_EQ(form6->formulaText(), FormulaCallText(QStringLiteral("12"), QStringLiteral("简称"), true));
}

// ---- Form4 ----

class Form4Test : public TdxWindowTest {
protected:
    QString blockFolder() const { return prog_.path() + QStringLiteral("/T0002/blocknew/"); }
};

TEST_F(Form4Test, LayoutAndCaptions)
{
    Form4 form(prog(), messages_);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Form4"));
    struct Row {
        const char *name;
        QRect geometry;
        QString caption;
    } rows[] = {
        {"Label3", QRect(0, 0, 121, 16), QStringLiteral("用户板块")},
        {"List1", QRect(0, 16, 121, 208), QString()},
        {"Label1", QRect(144, 0, 81, 16), QStringLiteral("板块中已有票")},
        {"List3", QRect(136, 16, 81, 208), QString()},
        {"Label2", QRect(232, 0, 120, 16), QStringLiteral("新添加票(当前页)")},
        {"List4", QRect(232, 16, 89, 172), QString()},
        {"jcbutton1", QRect(232, 192, 89, 33), QStringLiteral("全部加入")},
        {"Label4", QRect(0, 232, 458, 16), QStringLiteral("如果你的通达信打开了“自定义板块存入内存” 功能 ")},
        {"Label5", QRect(0, 256, 190, 16), QStringLiteral("可以取消该功能或重新登录 通达信")},
        {"Check1", QRect(192, 256, 145, 17), QStringLiteral("未取消缓存自定义板块")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto *w = child<QWidget>(form, QString::fromLatin1(row.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), row.geometry);
        if (auto *l = qobject_cast<QLabel *>(w)) {
            EXPECT_EQ(l->text(), row.caption);
        }
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            EXPECT_EQ(b->text(), row.caption);
        }
    }
    EXPECT_FALSE(child<QListWidget>(form, QStringLiteral("List2"))->isVisibleTo(&form));
}

TEST_F(Form4Test, WithoutTheBlockFolderOnlyTheOwnBlockIsListed)
{
    Form4 form(prog(), messages_);
    EXPECT_EQ(items(child<QListWidget>(form, QStringLiteral("List1"))), QStringList{QStringLiteral("自选股")});
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].title, QStringLiteral("Lumenra"));
    EXPECT_EQ(messages_.shown[0].text, QStringLiteral("程序未放在通达信根目录，将无法写入板块中"));

    QDir().mkpath(blockFolder());
    Form4 again(prog(), messages_);
    ASSERT_EQ(messages_.shown.size(), 2u);
    EXPECT_EQ(messages_.shown[1].text, QStringLiteral("通达信未创建用户板块，当前仅能添加进自选股"));
}

TEST_F(Form4Test, BlocksAndTheirCodesAndTheCacheSetting)
{
    QDir().mkpath(blockFolder());
    QByteArray cfg = EncodeBlockConfig({{QStringLiteral("我的板块"), QStringLiteral("WDBK")},
                                        {QStringLiteral("越界"), QStringLiteral("..\\..\\secret")}});
    cfg += QByteArray(50, 'z');  // 290 bytes: the short tail is no block
    WriteBytes(blockFolder() + QStringLiteral("blocknew.cfg"), cfg);
    WriteBytes(blockFolder() + QStringLiteral("ZXG.blk"), "1600000\r\n0000001\r\n");
    WriteBytes(blockFolder() + QStringLiteral("WDBK.blk"), "1600036\r\n000002\r\n\r\n");
    WriteBytes(prog_.path() + QStringLiteral("/secret.blk"), "1999999\r\n");
    ASSERT_TRUE(IniWrite(prog() + QStringLiteral("lhb_setup.ini"), QStringLiteral("设置"), QStringLiteral("板块刷新"),
                         QStringLiteral("1")));

    Form4 form(prog(), messages_);
    EXPECT_TRUE(messages_.shown.empty());
    auto *list1 = child<QListWidget>(form, QStringLiteral("List1"));
    auto *list3 = child<QListWidget>(form, QStringLiteral("List3"));
    EXPECT_EQ(items(list1), (QStringList{QStringLiteral("自选股"), QStringLiteral("我的板块"), QStringLiteral("越界")}));
    EXPECT_EQ(items(child<QListWidget>(form, QStringLiteral("List2"))),
              (QStringList{QString(), QStringLiteral("WDBK"), QStringLiteral("..\\..\\secret")}));

    list1->setCurrentRow(0);  // 自选股 reads ZXG.blk
    EXPECT_EQ(items(list3), (QStringList{QStringLiteral("600000"), QStringLiteral("000001")}));
    list1->setCurrentRow(1);  // a six-character line is skipped
    EXPECT_EQ(items(list3), QStringList{QStringLiteral("600036")});
    list1->setCurrentRow(2);  // a file name leaving the block folder is not read
    EXPECT_TRUE(items(list3).isEmpty());

    auto *check = child<QCheckBox>(form, QStringLiteral("Check1"));
    EXPECT_TRUE(check->isChecked());
    check->click();
    EXPECT_EQ(IniRead(prog() + QStringLiteral("lhb_setup.ini"), QStringLiteral("设置"), QStringLiteral("板块刷新")),
              QStringLiteral("0"));
    check->click();
    EXPECT_EQ(IniRead(prog() + QStringLiteral("lhb_setup.ini"), QStringLiteral("设置"), QStringLiteral("板块刷新")),
              QStringLiteral("1"));
}

TEST_F(Form4Test, AClickOnTheBlockShownReadsItsFileAgain)
{
    QDir().mkpath(blockFolder());
    WriteBytes(blockFolder() + QStringLiteral("blocknew.cfg"),
               EncodeBlockConfig({{QStringLiteral("我的板块"), QStringLiteral("WDBK")}}));
    WriteBytes(blockFolder() + QStringLiteral("ZXG.blk"), "1600000\r\n");
    WriteBytes(blockFolder() + QStringLiteral("WDBK.blk"), "1600036\r\n");
    Form4 form(prog(), messages_);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto *list1 = child<QListWidget>(form, QStringLiteral("List1"));
    auto *list3 = child<QListWidget>(form, QStringLiteral("List3"));
    const auto clickRow = [&](int row) {
        QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, list1->visualItemRect(list1->item(row)).center());
    };
    clickRow(0);
    EXPECT_EQ(items(list3), QStringList{QStringLiteral("600000")});
    // The block file changes while it is shown: a click on the same block shows it anew.
    WriteBytes(blockFolder() + QStringLiteral("ZXG.blk"), "1600000\r\n0000001\r\n");
    clickRow(0);
    EXPECT_EQ(items(list3), (QStringList{QStringLiteral("600000"), QStringLiteral("000001")}));
    clickRow(1);
    EXPECT_EQ(items(list3), QStringList{QStringLiteral("600036")});
}

TEST_F(Form4Test, Command11OpensOneBlocksWindowAndReadsTheBlocksAgainOnceItWasClosed)
{
    QDir().mkpath(blockFolder());
    WriteBytes(blockFolder() + QStringLiteral("blocknew.cfg"),
               EncodeBlockConfig({{QStringLiteral("板块一"), QStringLiteral("B1")}}));
    auto w = start();
    click(*w, QStringLiteral("Command11"));
    Form4 *form = w->tdxPanel()->form4();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    click(*w, QStringLiteral("Command11"));
    EXPECT_EQ(w->tdxPanel()->form4(), form);

    // A block made in TDX after the window was closed is listed when it opens again.
    form->close();
    WriteBytes(blockFolder() + QStringLiteral("blocknew.cfg"),
               EncodeBlockConfig({{QStringLiteral("板块一"), QStringLiteral("B1")},
                                  {QStringLiteral("板块二"), QStringLiteral("B2")}}));
    click(*w, QStringLiteral("Command11"));
    form = w->tdxPanel()->form4();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(items(child<QListWidget>(*form, QStringLiteral("List1"))),
              (QStringList{QStringLiteral("自选股"), QStringLiteral("板块一"), QStringLiteral("板块二")}));
    EXPECT_TRUE(messages_.shown.empty());
}

// ---- the hidden signal editor ----

TEST_F(TdxWindowTest, HiddenControlsStartWithTheirDefaults)
{
    auto w = start();
    EXPECT_FALSE(w->tdxPanel()->isVisible());
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("Text41"))->text(), QStringLiteral("300322"));
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("Text31"))->text(), QStringLiteral("20160722,14534.000"));
    EXPECT_EQ(w->tdxPanel()->dataItems().dataNumber, QStringLiteral("99"));
    for (const char *name : {"RichTextBox1", "Text21", "Text11"})
        EXPECT_TRUE(plain(*w, QString::fromLatin1(name)).isEmpty()) << name;
    struct Row {
        const char *name, *caption;
    } buttons[] = {{"读取序列", "读取"}, {"Command6", "Command6"}, {"增加序列", "增加"},
                   {"还原16", "还原16"}, {"写入16", "写入16"},     {"Command11", "板块"},
                   {"Command19", "公式调用"}};
    for (const Row &row : buttons) {
        SCOPED_TRACE(row.name);
        auto *b = child<QPushButton>(*w, QString::fromUtf8(row.name));
        EXPECT_EQ(b->text(), QString::fromUtf8(row.caption));
        EXPECT_FALSE(b->isVisible());
    }
}

TEST_F(TdxWindowTest, ReadAddRestoreAndWriteASignalFile)
{
    const QString file = tdxFile(QStringLiteral("T0002/signals/signals_user_99/0_300322.dat"));
    WriteBytes(file, QByteArray::fromHex("D2A0330100186346"));
    auto w = start();
    click(*w, QStringLiteral("读取序列"));
    EXPECT_EQ(plain(*w, QStringLiteral("RichTextBox1")), QStringLiteral("D2A0330100186346"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text21")), QStringLiteral("20160722,14534.000"));

    // Written right after the read with nothing changed: nothing is written, even when
    // another program has changed the file since.
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("D2A0330100186346"));
    WriteBytes(file, "other");
    click(*w, QStringLiteral("写入16"));
    EXPECT_EQ(ReadBytes(file), QByteArray("other"));

    child<QLineEdit>(*w, QStringLiteral("Text31"))->setText(QStringLiteral("20160725,2.5"));
    click(*w, QStringLiteral("增加序列"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text21")), QStringLiteral("20160722,14534.000|20160725,2.5"));
    click(*w, QStringLiteral("还原16"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text11")), QStringLiteral("D2A0330100186346") + QStringLiteral("D5A0330100002040"));
    click(*w, QStringLiteral("写入16"));
    EXPECT_EQ(ReadBytes(file), QByteArray::fromHex("D2A0330100186346D5A0330100002040"));
    EXPECT_TRUE(messages_.shown.empty()) << shownTexts().join(u'\n').toStdString();

    // Command6 rebuilds the list from the hexadecimal box, keeping the final "|".
    setPlain(*w, QStringLiteral("RichTextBox1"), QStringLiteral("D2A0330100186346D2A0ZZ0100186346"));
    click(*w, QStringLiteral("Command6"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text21")), QStringLiteral("20160722,14534.000|0,14534.000|"));
    EXPECT_EQ(dialogs_.errors, QStringList{QStringLiteral("Lumenra|输入数字不是有效的十六进制数字")});
}

TEST_F(TdxWindowTest, EntriesNotTouchedKeepTheirFourBytes)
{
    // 0.0001234, 1.23456 and -0.0004 show as 0.000, 1.235 and -0.000 in the list.
    const QString file = tdxFile(QStringLiteral("T0002/signals/signals_user_99/0_300322.dat"));
    const QByteArray stored = QByteArray::fromHex("D2A03301EF6401397DC5330110069E3F7EC5330117B7D1B9");
    WriteBytes(file, stored);
    auto w = start();
    click(*w, QStringLiteral("读取序列"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text21")), QStringLiteral("20160722,0.000|20170109,1.235|20170110,-0.000"));
    child<QLineEdit>(*w, QStringLiteral("Text31"))->setText(QStringLiteral("20170111,2.5"));
    click(*w, QStringLiteral("增加序列"));
    click(*w, QStringLiteral("还原16"));
    click(*w, QStringLiteral("写入16"));
    EXPECT_EQ(ReadBytes(file), stored + QByteArray::fromHex("7FC5330100002040"));
}

TEST_F(TdxWindowTest, AShortTailIsIgnoredAndSaidSo)
{
    const QString file = tdxFile(QStringLiteral("T0002/signals/signals_user_99/1_600000.dat"));
    WriteBytes(file, QByteArray::fromHex("D2A0330100186346AABBCC"));
    auto w = start();
    child<QLineEdit>(*w, QStringLiteral("Text41"))->setText(QStringLiteral("600000"));
    click(*w, QStringLiteral("读取序列"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text21")), QStringLiteral("20160722,14534.000"));
    EXPECT_EQ(child<QLabel>(*w, QStringLiteral("序列提示"))->text(), QStringLiteral("文件末尾3个字节不足一条记录，已忽略"));

    // Another code without a file: empty boxes and a note naming the file.
    child<QLineEdit>(*w, QStringLiteral("Text41"))->setText(QStringLiteral("600001"));
    click(*w, QStringLiteral("读取序列"));
    EXPECT_TRUE(plain(*w, QStringLiteral("RichTextBox1")).isEmpty());
    EXPECT_TRUE(plain(*w, QStringLiteral("Text21")).isEmpty());
    EXPECT_TRUE(child<QLabel>(*w, QStringLiteral("序列提示"))->text().endsWith(QStringLiteral("1_600001.dat")));
}

TEST_F(TdxWindowTest, BadTextIsRefusedAndTheFileKept)
{
    const QString file = tdxFile(QStringLiteral("T0002/signals/signals_user_99/0_300322.dat"));
    const QByteArray old = QByteArray::fromHex("D2A0330100186346");
    WriteBytes(file, old);
    auto w = start();
    struct Row {
        const char *what;
        QString hex;
    } rows[] = {
        {"not hexadecimal", QStringLiteral("D2A03301001863XY")},
        {"odd length", QStringLiteral("D2A033010018634")},
        {"half a record", QStringLiteral("D2A03301")},
        {"date of zeros", QStringLiteral("0000000000000000")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        messages_.shown.clear();
        setPlain(*w, QStringLiteral("Text11"), row.hex);
        click(*w, QStringLiteral("写入16"));
        EXPECT_EQ(ReadBytes(file), old);
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_TRUE(messages_.shown[0].text.startsWith(QStringLiteral("未写入，文件未改动："))) << messages_.shown[0].text.toStdString();
    }

    // A list entry that is no record leaves the hexadecimal box as it was.
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("unchanged"));
    setPlain(*w, QStringLiteral("Text21"), QStringLiteral("20160722,1.000|2016072,5"));
    messages_.shown.clear();
    click(*w, QStringLiteral("还原16"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text11")), QStringLiteral("unchanged"));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_TRUE(messages_.shown[0].text.contains(QStringLiteral("2016072,5")));

    // A data number without its folder: reported, nothing created.
    child<QLineEdit>(*w, QStringLiteral("数据号"))->setText(QStringLiteral("42"));
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("D2A0330100186346"));
    messages_.shown.clear();
    click(*w, QStringLiteral("写入16"));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_TRUE(messages_.shown[0].text.startsWith(QStringLiteral("写入失败，文件未改动：")));
    EXPECT_FALSE(QFileInfo::exists(tdxFile(QStringLiteral("T0002/signals/signals_user_42"))));
}

TEST_F(TdxWindowTest, SignalCommandsAreRefusedWhileAReadLetsEventsThrough)
{
    const QString file = tdxFile(QStringLiteral("T0002/signals/signals_user_99/0_300322.dat"));
    const QByteArray old = QByteArray::fromHex("D2A0330100186346");
    WriteBytes(file, old);
    auto w = start();
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("D5A0330100002040"));
    // Clicked from inside the read, when it lets pending events through.
    QTimer::singleShot(0, w.get(), [&] {
        click(*w, QStringLiteral("写入16"));
        click(*w, QStringLiteral("增加序列"));
    });
    click(*w, QStringLiteral("读取序列"));
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(plain(*w, QStringLiteral("Text21")), QStringLiteral("20160722,14534.000"));
    // Afterwards the commands work again.
    click(*w, QStringLiteral("写入16"));
    EXPECT_EQ(ReadBytes(file), QByteArray::fromHex("D5A0330100002040"));
}

// ---- the 菜单 entries ----

TEST_F(TdxWindowTest, MenuEntriesCreateDataNumbers)
{
    auto w = start();
    TdxPanel *panel = w->tdxPanel();
    auto *menu = child<QMenu>(*w, QStringLiteral("菜单"));
    auto *string = child<QAction>(*menu, QStringLiteral("创建数据号"));
    auto *series = child<QAction>(*menu, QStringLiteral("创建字符数据号"));
    EXPECT_EQ(string->text(), QStringLiteral("创建字符数据号"));
    EXPECT_EQ(series->text(), QStringLiteral("创建序列数据号"));
    EXPECT_FALSE(menu->isVisible());

    auto *list = child<QListWidget>(*w, QStringLiteral("文件列表"));
    list->addItem(QStringLiteral("沪深300|D:\\数据\\沪深300.txt"));
    list->addItem(QStringLiteral("【北向资金】D:\\x.txt"));
    list->setCurrentRow(0);
    series->trigger();  // an entry without "】": nothing asked, nothing written
    EXPECT_TRUE(dialogs_.asked.isEmpty());
    list->addItem(QStringLiteral("】D:\\z.txt"));
    list->setCurrentRow(2);
    series->trigger();  // nothing before the "】": no name, nothing asked
    EXPECT_TRUE(dialogs_.asked.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tdxFile(QStringLiteral("T0002/signals/datacfg.dat"))));

    list->setCurrentRow(1);
    dialogs_.answers = {false};
    series->trigger();
    EXPECT_EQ(dialogs_.asked, QStringList{QStringLiteral("提示|是否手动输入一个数据号")});
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text,
              QStringLiteral("创建数据名：北向资金\r\n数据号：1\r\n类型：序列\r\n请重新登录通达信。"));
    // The known items were read back from the file.
    ASSERT_EQ(panel->dataItems().items.size(), 1u);
    EXPECT_EQ(panel->dataItems().items[0].name, QStringLiteral("北向资金"));

    // The same name again: taken.
    dialogs_.answers = {false};
    series->trigger();
    EXPECT_EQ(messages_.shown.back().text, QStringLiteral("创建失败 北向资金 数据名存在"));

    // A typed number that is no whole number 1 to 65535.
    dialogs_.answers = {true};
    dialogs_.typed = {QStringLiteral("0")};
    string->trigger();
    EXPECT_EQ(messages_.shown.back().text, QStringLiteral("请输入一个有效的数字"));
    EXPECT_EQ(dialogs_.inputs.last(), QStringLiteral("请输入一个数|输入数据号|"));
    EXPECT_EQ(dialogs_.inputAt, QPoint(533, 333));

    // A typed number, in any numeric form: 256 is stored as 00 01.
    list->item(1)->setText(QStringLiteral("【简称】D:\\y.txt"));
    dialogs_.answers = {true};
    dialogs_.typed = {QStringLiteral(" +2.56E2 ")};
    string->trigger();
    EXPECT_EQ(messages_.shown.back().text,
              QStringLiteral("创建数据名：简称\r\n数据号：256\r\n类型：字符串\r\n请重新登录通达信。"));
    const QByteArray cfg = ReadBytes(tdxFile(QStringLiteral("T0002/signals/datacfg.dat")));
    ASSERT_EQ(cfg.size(), 120);
    EXPECT_EQ(cfg.mid(60, 5), QByteArray::fromHex("0001000000"));
    EXPECT_EQ(child<QComboBox>(*w, QStringLiteral("数据名"))->count(), 2);
}

// The panel's writes are runs with a backup under T0002\LumenraBackup: undone newest
// first, they give back the old bytes of the signal file and the missing datacfg.dat;
// with 保留次数 0 nothing is kept.
TEST_F(TdxWindowTest, ThePanelsWritesCanBeUndone)
{
    const QString file = tdxFile(QStringLiteral("T0002/signals/signals_user_99/0_300322.dat"));
    const QByteArray old = QByteArray::fromHex("D2A0330100186346");
    WriteBytes(file, old);
    auto w = start();
    click(*w, QStringLiteral("读取序列"));
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("D2A0330100186346D5A0330100002040"));
    click(*w, QStringLiteral("写入16"));
    ASSERT_EQ(ReadBytes(file), QByteArray::fromHex("D2A0330100186346D5A0330100002040"));

    auto *list = child<QListWidget>(*w, QStringLiteral("文件列表"));
    list->addItem(QStringLiteral("【北向资金】D:\\x.txt"));
    list->setCurrentRow(0);
    dialogs_.answers = {false};
    child<QAction>(*child<QMenu>(*w, QStringLiteral("菜单")), QStringLiteral("创建字符数据号"))->trigger();
    const QString cfg = tdxFile(QStringLiteral("T0002/signals/datacfg.dat"));
    ASSERT_TRUE(QFileInfo::exists(cfg)) << shownTexts().join(u'\n').toStdString();

    const QList<store::BackupRunInfo> runs = store::ListBackupRuns(tdxRoot());
    ASSERT_EQ(runs.size(), 2);
    EXPECT_TRUE(runs[0].folder.contains(QStringLiteral("T0002/LumenraBackup")));
    store::UndoOutcome undo = store::UndoBackupRun(tdxRoot(), QString(), false, 10);
    ASSERT_TRUE(undo.status.ok()) << undo.status.message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(cfg));
    undo = store::UndoBackupRun(tdxRoot(), runs[1].id, false, 10);
    ASSERT_TRUE(undo.status.ok()) << undo.status.message().toStdString();
    EXPECT_EQ(ReadBytes(file), old);

    // Backups off in the settings: the write is made, no run is kept.
    ASSERT_TRUE(IniWrite(prog() + SettingsFileName(), QStringLiteral("备份"), QStringLiteral("保留次数"),
                         QStringLiteral("0")).ok());
    const qsizetype before = store::ListBackupRuns(tdxRoot()).size();
    click(*w, QStringLiteral("读取序列"));
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("D5A0330100002040"));
    click(*w, QStringLiteral("写入16"));
    EXPECT_EQ(ReadBytes(file), QByteArray::fromHex("D5A0330100002040"));
    EXPECT_EQ(store::ListBackupRuns(tdxRoot()).size(), before);
}

TEST_F(TdxWindowTest, ARootWithoutT0002IsAskedAboutBeforeAnythingIsWritten)
{
    auto w = start();
    QTemporaryDir elsewhere;
    w->findChild<QLineEdit *>(QStringLiteral("大智慧目录"))->setText(Native(elsewhere.path()));
    auto *menu = child<QMenu>(*w, QStringLiteral("菜单"));
    auto *list = child<QListWidget>(*w, QStringLiteral("文件列表"));
    list->addItem(QStringLiteral("【北向资金】D:\\x.txt"));
    list->setCurrentRow(0);

    // No: nothing more is asked and nothing written, by either command.
    dialogs_.answers = {false};
    child<QAction>(*menu, QStringLiteral("创建字符数据号"))->trigger();
    ASSERT_EQ(dialogs_.asked.size(), 1);
    EXPECT_TRUE(dialogs_.asked[0].contains(QStringLiteral("T0002"))) << dialogs_.asked[0].toStdString();
    EXPECT_TRUE(dialogs_.asked[0].endsWith(QStringLiteral("仍要写入吗？")));
    child<QLineEdit>(*w, QStringLiteral("Text41"))->setText(QStringLiteral("600000"));
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("D2A0330100186346"));
    dialogs_.answers = {false};
    click(*w, QStringLiteral("写入16"));
    EXPECT_EQ(dialogs_.asked.size(), 2);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // Yes: the command goes on to its own question.
    dialogs_.answers = {true, false};
    child<QAction>(*menu, QStringLiteral("创建字符数据号"))->trigger();
    EXPECT_EQ(dialogs_.asked.size(), 4);
    EXPECT_EQ(dialogs_.asked.last(), QStringLiteral("提示|是否手动输入一个数据号"));
}

TEST_F(TdxWindowTest, CreationMessagesNameWhatIsStoredOrInTheWay)
{
    auto w = start();
    auto *menu = child<QMenu>(*w, QStringLiteral("菜单"));
    auto *series = child<QAction>(*menu, QStringLiteral("创建字符数据号"));
    auto *list = child<QListWidget>(*w, QStringLiteral("文件列表"));
    struct Row {
        const char *what;
        QString name;
        QString message;
    } rows[] = {
        {"a name longer than 48 bytes is shown as stored", QString(30, QChar(0x9F99)),
         QStringLiteral("创建数据名：") + QString(24, QChar(0x9F99)) + QStringLiteral("\r\n数据号：1\r\n类型：序列\r\n请重新登录通达信。")},
        {"a name code page 936 cannot hold", QStringLiteral("北向") + QString::fromUcs4(U"\U0001F600"),
         QStringLiteral("创建失败 北向") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" 数据名含有GBK（代码页936）无法保存的字符")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        list->clear();
        list->addItem(QStringLiteral("【") + row.name + QStringLiteral("】D:\\x.txt"));
        list->setCurrentRow(0);
        dialogs_.answers = {false};
        series->trigger();
        EXPECT_EQ(messages_.shown.back().text, row.message);
    }
    EXPECT_EQ(ReadBytes(tdxFile(QStringLiteral("T0002/signals/datacfg.dat"))).size(), 60);
}

TEST_F(TdxWindowTest, ReadingTheItemsWithoutAConfigurationFileSaysSo)
{
    auto w = start();
    w->tdxPanel()->readDataItems();
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, QStringLiteral("请设置设置正确的大智慧目录，或预先创建好数据号。"));
    const QString log = codec::Decode(ReadBytes(prog_.path() + QStringLiteral("/run.log")));
    EXPECT_TRUE(log.contains(QStringLiteral(" 加载自定义文件\r\n"))) << log.toStdString();
}

// ---- advanced mode ----

TEST_F(TdxWindowTest, AdvancedModeShowsThePanelAndTheMenu)
{
    ASSERT_TRUE(IniWrite(prog() + QStringLiteral("Lumenra_setup.ini"), QStringLiteral("界面"), QStringLiteral("高级"),
                         QStringLiteral("1")));
    auto w = start();
    TdxPanel *panel = w->tdxPanel();
    EXPECT_TRUE(panel->advancedMode());
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 2000));
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("通达信工具"));
    EXPECT_TRUE(child<QPushButton>(*w, QStringLiteral("读取序列"))->isVisible());
    EXPECT_EQ(child<QListWidget>(*w, QStringLiteral("文件列表"))->contextMenuPolicy(), Qt::CustomContextMenu);

    // The panel's buttons reach the two windows.
    click(*panel, QStringLiteral("打开板块"));
    EXPECT_NE(panel->form4(), nullptr);
    click(*panel, QStringLiteral("打开公式调用"));
    ASSERT_NE(panel->form6(), nullptr);
    EXPECT_TRUE(panel->form6()->formulaText().contains(QStringLiteral("数据号:=99;")));
}

TEST_F(TdxWindowTest, WithoutTheSwitchEverythingStaysHidden)
{
    ASSERT_TRUE(IniWrite(prog() + QStringLiteral("Lumenra_setup.ini"), QStringLiteral("界面"), QStringLiteral("高级"),
                         QStringLiteral("0")));
    auto w = start();
    QTest::qWait(20);
    EXPECT_FALSE(w->tdxPanel()->advancedMode());
    EXPECT_FALSE(w->tdxPanel()->isVisible());
    EXPECT_NE(child<QListWidget>(*w, QStringLiteral("文件列表"))->contextMenuPolicy(), Qt::CustomContextMenu);
}

}  // namespace
}  // namespace lumenra::app
