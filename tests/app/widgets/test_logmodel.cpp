// The operation log as data: the lines of a run with their levels, and the log's own
// record of them.
#include "app/widgets/logmodel.h"

#include <QString>

#include <gtest/gtest.h>

using namespace lumenra;
using namespace lumenra::app;

// Feeds five lines, one a warning and two failures, and checks that the counts and the filtered
// text agree with the levels given to append.
TEST(OperationLogTest, CountsWarningsAndFailuresAndKeepsTheProblemLines)
{
    struct Row {
        QString text;  // after the time of day
        LogLevel level;
    };
    const Row rows[] = {
        {QStringLiteral(" 开始导入【序列】数据名：甲"), LogLevel::Plain},
        {QStringLiteral(" 警告【序列】数据名：甲\t第1行是标题行"), LogLevel::Warning},
        {QStringLiteral(" 导入失败【序列】数据名：乙\t文件是空的"), LogLevel::Failure},
        {QStringLiteral(" 文件不存在 D:\\数据\\甲.txt"), LogLevel::Failure},
        {QStringLiteral(" 所有文件导入完成，导入3个文件,共计耗时1.25秒"), LogLevel::Plain},
    };
    OperationLog log;
    for (const Row &row : rows) {
        log.append(QStringLiteral("9:03:07") + row.text, row.level);
        EXPECT_EQ(log.entries().last().level, row.level);
    }
    EXPECT_EQ(log.warnings(), 1);
    EXPECT_EQ(log.failures(), 2);
    // With true, text gives the problem lines alone, each ended by a newline: one warning and two
    // failures make 3.
    EXPECT_EQ(log.text(true).count(QLatin1Char('\n')), 3);
    // The plain line appended first is left out, so the text begins with the warning in rows[1].
    EXPECT_TRUE(log.text(true).startsWith(QStringLiteral("9:03:07") + rows[1].text + QLatin1Char('\n')));
    EXPECT_EQ(ProblemsNote(0, 0), QString());
    EXPECT_EQ(ProblemsNote(2, 0), QStringLiteral("；记录中有警告2行，双击操作记录可查看全部"));
    // Clearing must drop the problem state together with the entries.
    log.clear();
    EXPECT_FALSE(log.hasProblems());
    EXPECT_TRUE(log.entries().isEmpty());
}
