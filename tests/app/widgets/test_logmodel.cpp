// The operation log as data: the level of each line of a run from its words, and the
// log's own record of them.
#include "app/widgets/logmodel.h"
#include "store/logtexts.h"

#include <QString>

#include <gtest/gtest.h>

using namespace lumenra;
using namespace lumenra::app;

TEST(OperationLogTest, EachLineOfTheRunGetsItsLevelFromItsWords)
{
    const QString word = QStringLiteral("【序列】");
    struct Row {
        QString text;  // after the time of day
        LogLevel level;
    };
    const Row rows[] = {
        {store::StartText(word, QStringLiteral("甲"), 2), LogLevel::Plain},
        {store::SuccessText(word, QStringLiteral("甲"), 12), LogLevel::Plain},
        {store::WrittenText(3, 0, QStringLiteral("股票文件"), 2), LogLevel::Plain},
        {store::WarningText(word, QStringLiteral("甲"), store::HeaderSkippedDetail()), LogLevel::Warning},
        {store::FailureText(word, QStringLiteral("甲"), QStringLiteral("文件是空的")), LogLevel::Failure},
        {QStringLiteral(" 文件不存在 D:\\数据\\甲.txt"), LogLevel::Failure},
        // The string importer's own failure lines.
        {QStringLiteral(" 导入【字符串】数据名：名称\t 数据错误5\t详细:拒绝访问"), LogLevel::Failure},
        {QStringLiteral(" 写入大智慧字符串错误 数据名：名称28\t详细:磁盘已满"), LogLevel::Failure},
        // A data name that holds a level's word does not make the line one.
        {store::StartText(word, QStringLiteral(" 警告")), LogLevel::Plain},
        {QStringLiteral(" 所有文件导入完成，导入3个文件,共计耗时1.25秒"), LogLevel::Plain},
    };
    OperationLog log;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(LevelOfLine(QStringLiteral("14:03:07") + row.text), row.level);
        log.append(QStringLiteral("9:03:07") + row.text);
        EXPECT_EQ(log.entries().last().level, row.level);
    }
    EXPECT_EQ(log.warnings(), 1);
    EXPECT_EQ(log.failures(), 4);
    EXPECT_EQ(log.text(true).count(QLatin1Char('\n')), 5);
    EXPECT_TRUE(log.text(true).startsWith(QStringLiteral("9:03:07") + rows[3].text + QLatin1Char('\n')));
    EXPECT_EQ(ProblemsNote(0, 0), QString());
    EXPECT_EQ(ProblemsNote(2, 0), QStringLiteral("；记录中有警告2行，双击操作记录可查看全部"));
    log.clear();
    EXPECT_FALSE(log.hasProblems());
    EXPECT_TRUE(log.entries().isEmpty());
}
