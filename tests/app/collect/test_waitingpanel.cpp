// The waiting panel of the main window during a collection run: shown while the run
// fetches, hidden after it, and Label10 hides it at once while the fetch goes on.
#include "app/collect/waitingpanel.h"
#include "collect/run.h"
#include "../../common/testhttpserver.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace lumenra;

TEST(WaitingPanel, WaitingPanelFollowsTheRunAndLabel10HidesIt)
{
    QTemporaryDir dir;
    lumenra::testing::TestHttpServer server;
    ASSERT_TRUE(server.start());
    lumenra::testing::CannedReply slow;
    slow.mode = lumenra::testing::CannedReply::Mode::Trickle;
    slow.body = "0123456789";
    slow.trickleIntervalMs = 60;
    server.route("/slow", slow);

    QWidget form1;
    form1.setObjectName(QStringLiteral("Form1"));
    form1.resize(700, 560);
    collect::CollectEnvironment env;
    env.programDir = dir.path() + u'/';
    env.settingsFile = dir.filePath(QStringLiteral("Lumenra_setup.ini"));
    env.trace = [](const QString &) {};
    collect::CollectEngine engine(env);
    // The window's hidden panel, as the main window's form has it.
    auto *waiting = new QLabel(&form1);
    waiting->setObjectName(QStringLiteral("等待窗口"));
    waiting->setGeometry(0, 0, 385, 40);
    waiting->setFrameShape(QFrame::Box);
    waiting->setAutoFillBackground(true);
    app::WaitingPanel host(*waiting, engine);
    form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form1));

    QWidget *panel = form1.findChild<QWidget *>(QStringLiteral("等待窗口"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible()) << "created hidden";
    auto *status = panel->findChild<QLabel *>(QStringLiteral("采集状态"));
    auto *close = panel->findChild<QLabel *>(QStringLiteral("Label10"));
    ASSERT_NE(status, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("正在采集数据请等待，稍候再操作。。。"));
    EXPECT_EQ(close->text(), QStringLiteral("X"));

    bool shownDuringFetch = false, hiddenByClick = false;
    QImage shot;
    QTimer::singleShot(150, [&] {
        shownDuringFetch = panel->isVisible();
        shot = panel->grab().toImage();
        QTest::mouseClick(close, Qt::LeftButton);
        hiddenByClick = !panel->isVisible();
    });
    engine.loadCollection(QStringLiteral("【slow】") + server.url(QStringLiteral("/slow")), QString());
    EXPECT_TRUE(shownDuringFetch);
    EXPECT_TRUE(hiddenByClick);
    EXPECT_EQ(engine.state().currentSource, QStringLiteral("0123456789")) << "the fetch went on after the click";
    EXPECT_FALSE(panel->isVisible());

    // How the panel looks during a fetch, for the developers' eyes.
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(LUMENRA_WAITING_PANEL_SHOT)));
}

}  // namespace
