#include "base/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace lumenra {
namespace {

TEST(WaitMsWithoutApplication, FailsWithTheTimerPrefix)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    const Status s = WaitMs(10);
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.detail().startsWith(QStringLiteral("[clsWaitableTimer.Wait]"))) << s.message().toStdString();
}

class WaitMsTest : public ::testing::Test {
protected:
    void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

    static qint64 timed(int ms, Status *status)
    {
        QElapsedTimer clock;
        clock.start();
        *status = WaitMs(ms);
        return clock.elapsed();
    }

    static inline int argc_ = 1;
    static inline char arg0_[] = "test_base";
    static inline char *argv_[] = {arg0_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

TEST_F(WaitMsTest, ReturnsAfterAboutTheTime)
{
    Status s;
    const qint64 elapsed = timed(50, &s);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    EXPECT_GE(elapsed, 45);
    EXPECT_LT(elapsed, 5000);
}

TEST_F(WaitMsTest, ZeroAndNegativeReturnPromptly)
{
    for (int ms : {0, -1, -100000}) {
        Status s;
        const qint64 elapsed = timed(ms, &s);
        EXPECT_TRUE(s.ok()) << ms;
        EXPECT_LT(elapsed, 2000) << ms;
    }
}

TEST_F(WaitMsTest, EventsArriveDuringTheWait)
{
    QObject receiver;
    bool queued = false, posted = false, timer = false, chained = false;
    QMetaObject::invokeMethod(&receiver, [&] { queued = true; }, Qt::QueuedConnection);
    QTimer::singleShot(0, &receiver, [&] { posted = true; });
    QTimer::singleShot(10, &receiver, [&] {
        timer = true;
        // Queued by a handler that runs inside the wait.
        QMetaObject::invokeMethod(&receiver, [&] { chained = true; }, Qt::QueuedConnection);
    });
    ASSERT_TRUE(WaitMs(100).ok());
    EXPECT_TRUE(queued);
    EXPECT_TRUE(posted);
    EXPECT_TRUE(timer);
    EXPECT_TRUE(chained);
}

TEST_F(WaitMsTest, PendingEventsAreHandledEvenByAZeroWait)
{
    QObject receiver;
    int calls = 0;
    QMetaObject::invokeMethod(&receiver, [&] { ++calls; }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&receiver, [&] { ++calls; }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitMs(0).ok());
    EXPECT_EQ(calls, 2);
}

TEST_F(WaitMsTest, WaitInsideAHandlerOfAnotherWait)
{
    QObject receiver;
    bool innerDone = false;
    QTimer::singleShot(5, &receiver, [&] { innerDone = WaitMs(20).ok(); });
    Status s;
    const qint64 elapsed = timed(60, &s);
    EXPECT_TRUE(s.ok());
    EXPECT_TRUE(innerDone);
    EXPECT_GE(elapsed, 55);
}

TEST_F(WaitMsTest, KeepsWaitingWhenTheApplicationIsAskedToQuit)
{
    QObject receiver;
    QTimer::singleShot(5, &receiver, [] { QCoreApplication::exit(0); });
    Status s;
    const qint64 elapsed = timed(60, &s);
    EXPECT_TRUE(s.ok());
    EXPECT_GE(elapsed, 55);
    EXPECT_LT(elapsed, 5000);
}

}  // namespace
}  // namespace lumenra
