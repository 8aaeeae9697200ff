// The run's host in the window: both bars repaint during a long file, and the log shows
// as many lines as fit with the newest in view.
#include "windowtest.h"

TEST_F(WindowTest, BothBarsRepaintWhileALongFileIsImported)
{
    // 5,000 lines over 1,200 stocks: events are let through at every 100th line and
    // every 500th store file, so the bars must be painted during the click.
    QString content;
    for (int i = 0; i < 5000; ++i)
        content += QStringLiteral("SZ%1\t2019-09-09\t%2\r\n").arg(1 + i % 1200, 6, 10, QLatin1Char('0')).arg(i);
    writeListFile(ListKind::Series, {input(QStringLiteral("长.txt"), content), input(QStringLiteral("短.txt"), kSeriesText)});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();

    struct PaintCounter : QObject {
        std::map<QObject *, int> paints;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints[o];
            return false;
        }
    } counter;
    auto *bar1 = child<ProgressBar>(*w, QStringLiteral("ProgressBar1"));
    bar1->installEventFilter(&counter);
    bar2(*w)->installEventFilter(&counter);
    clickStart(*w);

    EXPECT_GE(counter.paints[bar1], 3);
    EXPECT_GE(counter.paints[bar2(*w)], 1);
    EXPECT_EQ(QDir(storeFile(QStringLiteral("长"))).entryList(QDir::Files).size(), 1200);
}

TEST_F(WindowTest, TheLogShowsAsManyLinesAsFitWithTheNewestInView)
{
    const QString a = input(QStringLiteral("甲.txt"), kSeriesText);
    const QString b = input(QStringLiteral("乙.txt"), kStringText);
    const QString c = input(QStringLiteral("丙.txt"), kUnrelatedText);
    writeListFile(ListKind::Series, {a});
    writeListFile(ListKind::Strings, {b});
    writeListFile(ListKind::Unrelated, {c});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    QListWidget *log = list(*w, QStringLiteral("任务完成度"));
    clickStart(*w);
    QTest::qWait(50);  // the list lays its rows out after the events of the run
    EXPECT_EQ(log->geometry(), QRect(8, 16, 449, 62));
    ASSERT_GE(log->count(), 7);
    // Rows wholly in view, top to bottom (a row is as wide as the widest line).
    auto inView = [&](int i) {
        const QRect r = log->visualItemRect(log->item(i));
        return r.top() >= 0 && r.bottom() < log->viewport()->height();
    };
    int shown = 0;
    for (int i = 0; i < log->count(); ++i)
        shown += inView(i);
    const int rowHeight = log->visualItemRect(log->item(0)).height();
    // Rows as high as a line of the list's font, without extra spacing.
    EXPECT_EQ(rowHeight, QFontMetrics(log->font()).height());
    EXPECT_EQ(shown, log->viewport()->height() / rowHeight);
    EXPECT_GE(shown, 3);
    EXPECT_TRUE(inView(log->count() - 1));
    // The list scrolls sideways only when a row is wider than itself (whether the run's
    // lines fit depends on the font the system gives); a row is as wide as its text.
    for (int i = 0; i < log->count(); ++i)
        EXPECT_LE(log->item(i)->sizeHint().width(), QFontMetrics(log->font()).horizontalAdvance(log->item(i)->text()) + 8);
    bool wider = false;
    for (int i = 0; i < log->count(); ++i)
        wider = wider || log->item(i)->sizeHint().width() > log->viewport()->width();
    EXPECT_EQ(log->horizontalScrollBar()->isVisible(), wider);

    // A line wider than the list brings the scroll bar.
    const QString gone = inputs_.path() + QLatin1Char('/') + QString(80, QChar(u'长')) + QStringLiteral(".txt");
    list(*w, QStringLiteral("文件列表"))->addItem(EntryOf(gone));
    clickStart(*w);
    QTest::qWait(50);
    EXPECT_TRUE(log->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(inView(log->count() - 1));
}
