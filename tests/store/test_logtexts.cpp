// The log texts: what each line built here tells, read back from its words, as the
// window's levels and the command line's --quiet take it.
#include "store/logtexts.h"

#include <QString>

#include <gtest/gtest.h>

using namespace lumenra::store;

TEST(LogTextsTest, EachLineTellsItsKindByItsWords)
{
    const QString word = QStringLiteral("【序列】");
    struct Row {
        QString text;  // after the time of day
        LogLineKind kind;
    };
    const Row rows[] = {
        {StartText(word, QStringLiteral("甲"), 2), LogLineKind::Started},
        {SuccessText(word, QStringLiteral("甲"), 12), LogLineKind::Succeeded},
        {WrittenText(3, 0, QStringLiteral("股票文件"), 2), LogLineKind::Written},
        {WarningText(word, QStringLiteral("甲"), HeaderSkippedDetail()), LogLineKind::Warning},
        {FailureText(word, QStringLiteral("甲"), QStringLiteral("文件是空的")), LogLineKind::Failure},
        {MissingFileText(QStringLiteral("D:\\数据\\甲.txt")), LogLineKind::Failure},
        // The string importer's own failure lines; the write failure begins with 写入 as
        // the line of what a good import wrote does.
        {StringReadErrorText(QStringLiteral("名称"), 5, QStringLiteral("拒绝访问")), LogLineKind::Failure},
        {StringWriteErrorText(QStringLiteral("名称"), 28, QStringLiteral("磁盘已满")), LogLineKind::Failure},
        {RunSummaryText(3, 1250, 1, 0, 0), LogLineKind::Summary},
        // A data name that holds a kind's words does not make the line one.
        {StartText(word, QStringLiteral(" 警告")), LogLineKind::Started},
        {QStringLiteral(" 导入【字符串】数据名：名称\t完成"), LogLineKind::Other},
        {CountText(5), LogLineKind::Other},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(KindOfLogLine(QStringLiteral("14:03:07") + row.text), row.kind);
    }
}
