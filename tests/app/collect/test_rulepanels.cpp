// The rule editor: the panel switches and the rule fields.
#include "collectuitest.h"

namespace lumenra::app {
namespace {

// Clicks the six switch buttons one after another and checks every panel after each click, so a
// panel left open by the previous click fails the test, as does a wrong one being opened.
TEST_F(CollectUiTest, PanelSwitchesShowOnePanelAndWidenItsFields)
{
    start(true);
    w->show();
    RulePanels *r = ui->rulePanels();
    const std::pair<QPushButton *, int> buttons[] = {{RuleControls(r).Command16, 1}, {RuleControls(r).Command14, 2}, {RuleControls(r).Command15, 3},
                                                     {RuleControls(r).Command17, 4}, {RuleControls(r).Command18, 5}, {RuleControls(r).Command21, 6}};
    for (const auto &[button, n] : buttons) {
        SCOPED_TRACE(n);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(RuleControls(r).Label9->text(), QString::number(n));
        for (int i = 1; i <= 6; ++i) {
            auto *panel = w->findChild<QGroupBox *>(QStringLiteral("Frame2(%1)").arg(i));
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->isVisible(), i == n) << i;
        }
        // The open panel is stretched to Frame1: 8 pixels in on the left and 8 on the right make
        // the 16 taken off, while the height stays 172.
        EXPECT_EQ(RuleControls(r).panels[static_cast<size_t>(n - 1)]->geometry(), QRect(8, 24, RuleControls(r).Frame1->width() - 16, 172));
    }
    // Widening follows Frame1's width at the time of the click.
    RuleControls(r).Frame1->resize(600, RuleControls(r).Frame1->height());
    QTest::mouseClick(RuleControls(r).Command14, Qt::LeftButton);
    // QRect::right() is the last pixel inside the field, hence the + 1; adding the panel's x gives
    // its parent's coordinates. At width 600 the panel ends at 592 and the field at 576, 16 pixels
    // before it.
    EXPECT_EQ(RuleControls(r).过滤字符->geometry().right() + 1 + RuleControls(r).Frame2_2->x(), 600 - 24);
    QTest::mouseClick(RuleControls(r).Command15, Qt::LeftButton);
    EXPECT_EQ(RuleControls(r).固定时间->geometry(), QRect(40, 112, 600 - 64, RuleControls(r).固定时间->height()));
}

TEST_F(CollectUiTest, RuleFieldEditsReachTheRule)
{
    start(true);
    w->show();
    QTest::keyClicks(RuleControls(ui->rulePanels()).过滤字符, QStringLiteral("<tr>|</tr>"));
    EXPECT_EQ(ui->engine().rule().filter, QStringLiteral("<tr>|</tr>"));
    ui->rulePanels()->switchPanel(4);
    QTest::keyClicks(RuleControls(ui->rulePanels()).最终替换, QStringLiteral("w{h}0000"));
    EXPECT_EQ(ui->engine().rule().finalReplace, QStringLiteral("w{h}0000"));
    RuleControls(ui->rulePanels()).Combo4->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user, so the test emits it by hand.
    emit RuleControls(ui->rulePanels()).Combo4->activated(1);
    EXPECT_TRUE(ui->engine().rule().mainPost());
}

}  // namespace
}  // namespace lumenra::app
