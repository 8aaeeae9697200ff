// The formula text window (Form6), opened by Command19 with the chosen data item.
#include "tdxtest.h"

namespace lumenra::app {
namespace {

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
    FormulaTextWindow *form6 = panel->formulaTextWindow();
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
    EXPECT_EQ(panel->formulaTextWindow(), form6);  // one window, its whole text replaced
    EXPECT_EQ(form6->formulaText(), FormulaCallText(QStringLiteral("12"), QStringLiteral("简称"), true));
}

}  // namespace
}  // namespace lumenra::app
