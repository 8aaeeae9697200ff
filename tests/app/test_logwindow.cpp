// The window with the whole operation log: opened after a run with problems, its lines
// coloured, with a filter.
#include "windowtest.h"

TEST_F(WindowTest, ARunWithWarningsOrFailuresOpensTheWholeLogColouredWithAFilter)
{
    const QString good = input(QStringLiteral("甲.txt"), kSeriesText);
    const QString badDate = input(QStringLiteral("乙.txt"), kBadDateSeries);
    const QString gone = input(QStringLiteral("丙.txt"), kSeriesText);
    writeListFile(ListKind::Series, {good});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();

    // A clean run opens nothing, and its summary is as it always was.
    clickStart(*w);
    EXPECT_EQ(w->logWindow(), nullptr);
    EXPECT_FALSE(w->operationLog().hasProblems());
    EXPECT_TRUE(logTexts(*w).last().endsWith(QStringLiteral("秒"))) << logTexts(*w).last().toStdString();

    QListWidget *series = list(*w, QStringLiteral("文件列表"));
    series->addItem(EntryOf(badDate));
    series->addItem(EntryOf(gone));
    QFile::remove(ToFsPath(gone));
    clickStart(*w);

    LogWindow *lw = w->logWindow();
    ASSERT_NE(lw, nullptr);
    EXPECT_TRUE(lw->isVisible());
    EXPECT_EQ(lw->windowTitle(), QStringLiteral("操作记录"));
    EXPECT_FALSE(lw->minimumSize() == lw->maximumSize()) << "the log window can be resized";
    EXPECT_LE(w->operationLog().warnings(), 2);
    EXPECT_GE(w->operationLog().warnings(), 1);
    EXPECT_EQ(w->operationLog().failures(), 1);

    // Every line of the run, in full and in order, coloured by what it says.
    const QStringList lines = logLines(*w);
    const std::vector<ShownLine> shown = WindowLines(*lw);
    EXPECT_EQ(Texts(shown), lines);
    const QColor plain = lw->controls().lines->palette().color(QPalette::Text);
    QStringList problems;
    for (const ShownLine &l : shown) {
        SCOPED_TRACE(l.text.toStdString());
        const QString text = l.text.mid(l.text.indexOf(QLatin1Char(' ')));
        if (text.startsWith(QStringLiteral(" 警告"))) {
            EXPECT_EQ(l.colour, LevelColour(LogLevel::Warning, plain));
            problems << l.text;
        } else if (text.startsWith(QStringLiteral(" 文件不存在 "))) {
            EXPECT_EQ(l.colour, LevelColour(LogLevel::Failure, plain));
            problems << l.text;
        } else {
            EXPECT_EQ(l.colour, plain);
        }
    }
    EXPECT_NE(LevelColour(LogLevel::Warning, plain), plain);
    EXPECT_NE(LevelColour(LogLevel::Failure, plain), LevelColour(LogLevel::Warning, plain));
    ASSERT_EQ(problems.size(), w->operationLog().warnings() + 1);
    // The summary says so.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("；记录中有警告%1行、失败1行，双击操作记录可查看全部")
                                          .arg(w->operationLog().warnings())))
        << lines.last().toStdString();
    EXPECT_TRUE(lw->controls().counts->text().contains(QStringLiteral("失败 1 行")));

    // The filter shows only the warnings and failures.
    lw->controls().problemsOnly->click();
    EXPECT_EQ(Texts(WindowLines(*lw)), problems);
    lw->controls().problemsOnly->click();
    EXPECT_EQ(Texts(WindowLines(*lw)), lines);

    // Closed, it opens again on a double-click on the log, and from 菜单.
    lw->close();
    QListWidget *log = list(*w, QStringLiteral("任务完成度"));
    QTest::mouseDClick(log->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_TRUE(lw->isVisible());
    lw->close();
    QAction *fromMenu = ActionNamed(child<QMenu>(*w, QStringLiteral("菜单")), QStringLiteral("查看完整记录…"));
    ASSERT_NE(fromMenu, nullptr);
    fromMenu->trigger();
    EXPECT_TRUE(lw->isVisible());
    EXPECT_EQ(w->logWindow(), lw);

    // Open during the next run, it follows the log: the new run's lines only.
    series->clear();
    series->addItem(EntryOf(good));
    lw->setProblemsOnly(false);
    clickStart(*w);
    EXPECT_EQ(Texts(WindowLines(*lw)), logLines(*w));
    EXPECT_TRUE(logLines(*w).filter(QStringLiteral("乙")).isEmpty());
    EXPECT_TRUE(logLines(*w).filter(QStringLiteral("丙")).isEmpty());
    EXPECT_FALSE(w->operationLog().hasProblems());
}
