#include "store/logtexts.h"

#include "base/fspath.h"

#include <QStringList>

namespace lumenra::store {

namespace {

// The words a line begins with, after the time of day: the builders below write them and
// KindOfLogLine reads them.
const QString kStartWord = QStringLiteral(" 开始导入");
const QString kSuccessWord = QStringLiteral(" 导入成功");
const QString kFailureWord = QStringLiteral(" 导入失败");
const QString kWarningWord = QStringLiteral(" 警告");
const QString kWrittenWord = QStringLiteral(" 写入：新增");
const QString kMissingWord = QStringLiteral(" 文件不存在 ");
const QString kSummaryWord = QStringLiteral(" 所有文件导入完成，导入");
const QString kStringReadWord = QStringLiteral(" 导入【字符串】数据名：");
const QString kStringReadError = QStringLiteral("\t 数据错误");
const QString kStringWriteWord = QStringLiteral(" 写入大智慧字符串错误 数据名：");

}  // namespace

QString StartText(const QString &word, const QString &name)
{
    return kStartWord + word + QStringLiteral("数据名：") + name;
}

QString StartText(const QString &word, const QString &name, qsizetype lineCount)
{
    return StartText(word, name) + QStringLiteral("\t条数：") + QString::number(lineCount);
}

QString SuccessText(const QString &word, const QString &name)
{
    return kSuccessWord + word + QStringLiteral("数据名：") + name;
}

QString SuccessText(const QString &word, const QString &name, qint64 milliseconds)
{
    return SuccessText(word, name) + QStringLiteral("\t耗时：") + SecondsText(milliseconds) + QStringLiteral("秒");
}

QString FailureText(const QString &word, const QString &name, const QString &detail)
{
    return kFailureWord + word + QStringLiteral("数据名：") + name + QLatin1Char('\t') + detail;
}

QString WarningText(const QString &word, const QString &name, const QString &detail)
{
    return kWarningWord + word + QStringLiteral("数据名：") + name + QLatin1Char('\t') + detail;
}

QString LineDetail(qsizetype lineNumber, const QString &cause)
{
    return QStringLiteral("第") + QString::number(lineNumber) + QStringLiteral("行：") + cause;
}

QString InvalidDatesDetail(qsizetype count, qsizetype firstLine, const QString &firstText)
{
    return QString::number(count) + QStringLiteral("行的日期不是有效日期，已按读取时的当前时间导入，") +
           LineDetail(firstLine, firstText);
}

QString SkippedDetail(const detail::SkippedLines &skipped)
{
    QStringList reasons;
    for (int i = 0; i < detail::kSkipReasons; ++i)
        if (skipped.byReason[i] > 0)
            reasons << detail::SkipReasonText(detail::SkipReason(i)) + QString::number(skipped.byReason[i]) +
                           QStringLiteral("行");
    return QStringLiteral("跳过") + QString::number(skipped.count) + QStringLiteral("行未导入（") +
           reasons.join(QStringLiteral("，")) + QStringLiteral("），") +
           LineDetail(skipped.firstLine,
                      detail::SkipReasonText(skipped.firstReason) + QStringLiteral("：") + skipped.firstText);
}

QString NothingStoredDetail(qsizetype skippedLines)
{
    return skippedLines > 0 ? QStringLiteral("没有导入任何记录：所有数据行都被跳过")
                            : QStringLiteral("没有导入任何记录：文件中没有数据行");
}

QString WrittenText(qsizetype newRecords, qsizetype replacedRecords, const QString &fileWord, qsizetype files)
{
    return kWrittenWord + QString::number(newRecords) + QStringLiteral("条，替换") +
           QString::number(replacedRecords) + QStringLiteral("条，") + fileWord + QString::number(files) +
           QStringLiteral("个");
}

QString EmptyNameDetail() { return QStringLiteral("数据名是空的（文件名在第一个“.”之前没有字符），未导入"); }

QString SecondsText(qint64 milliseconds)
{
    const bool negative = milliseconds < 0;
    const qint64 ms = negative ? -milliseconds : milliseconds;
    QString text = QString::number(ms / 1000);
    if (const qint64 frac = ms % 1000; frac != 0) {
        QString f = QStringLiteral("%1").arg(frac, 3, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        text += QLatin1Char('.') + f;
    }
    return negative ? QLatin1Char('-') + text : text;
}

QString CountText(qsizetype total)
{
    return QStringLiteral("共计需要更新文件 ") + QString::number(total) + QStringLiteral(" 个");
}

QString CountText(qsizetype done, qsizetype total)
{
    return QStringLiteral("共计需要更新文件 ") + QString::number(done) + QLatin1Char('/') + QString::number(total) +
           QStringLiteral(" 个");
}

}  // namespace lumenra::store

namespace lumenra::store {

QString HeaderSkippedDetail() { return QStringLiteral("第1行是标题行，已跳过（未导入）"); }

QString MissingFileText(const QString &path) { return kMissingWord + DisplayPath(path); }

QString RunSummaryText(qsizetype imported, qint64 milliseconds, qsizetype failed, qsizetype empty, qsizetype missing)
{
    QString summary = kSummaryWord + QString::number(imported) +
                      QStringLiteral("个文件,共计耗时") + SecondsText(milliseconds) + QStringLiteral("秒");
    if (failed > 0 || missing > 0 || empty > 0) {
        QStringList parts;
        if (failed > 0)
            parts << QStringLiteral("导入失败") + QString::number(failed) + QStringLiteral("个");
        if (empty > 0)
            parts << QStringLiteral("未导入任何记录") + QString::number(empty) + QStringLiteral("个");
        if (missing > 0)
            parts << QStringLiteral("文件不存在") + QString::number(missing) + QStringLiteral("个");
        summary += QStringLiteral("，其中") + parts.join(QStringLiteral("，"));
    }
    return summary;
}

QString StringReadErrorMessage(int number, const QString &description)
{
    return QStringLiteral("错 误 行: \t0\r\n错 误 号: \t") + QString::number(number) +
           QStringLiteral("\r\n详    细: \t") + description;
}

QString StringReadErrorTrace(const QString &name, int number, const QString &description)
{
    return QStringLiteral(" 写入字符串(") + name + QStringLiteral(")数据错误") + QString::number(number) +
           QStringLiteral("\t详细:") + description;
}

QString StringReadErrorText(const QString &name, int number, const QString &description)
{
    return kStringReadWord + name + kStringReadError + QString::number(number) +
           QStringLiteral("\t详细:") + description;
}

QString StringWriteErrorText(const QString &name, int number, const QString &description)
{
    return kStringWriteWord + name + QString::number(number) +
           QStringLiteral("\t详细:") + description;
}

QString UnreadableFileDetail(const QString &detail) { return QStringLiteral("无法读取文件：") + detail; }

QString UnwritableFileDetail(const QString &detail) { return QStringLiteral("无法写入文件：") + detail; }

QString TooFewFieldsCause() { return QStringLiteral("少于三个字段（代码、日期、数值）"); }

QString CodeOutOfRangeCause(const QString &quotedCode) { return QStringLiteral("代码超出范围：") + quotedCode; }

LogLineKind KindOfLogLine(QStringView line)
{
    const qsizetype blank = line.indexOf(u' ');
    const QStringView text = blank < 0 ? line : line.mid(blank);
    if (text.startsWith(kStartWord))
        return LogLineKind::Started;
    if (text.startsWith(kSuccessWord))
        return LogLineKind::Succeeded;
    if (text.startsWith(kWrittenWord))
        return LogLineKind::Written;
    if (text.startsWith(kWarningWord))
        return LogLineKind::Warning;
    if (text.startsWith(kFailureWord) || text.startsWith(kMissingWord) || text.startsWith(kStringWriteWord) ||
        (text.startsWith(kStringReadWord) && text.contains(kStringReadError)))
        return LogLineKind::Failure;
    if (text.startsWith(kSummaryWord))
        return LogLineKind::Summary;
    return LogLineKind::Other;
}

}  // namespace lumenra::store
