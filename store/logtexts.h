#pragma once
// The texts of the importers' and the run's log lines and bar captions, each built in
// one place. word is the kind's log word: "【序列】", "【无关序列】" or "【字符串】".
#include "store/inputtext.h"

#include <QString>

namespace lumenra::store {

// " 开始导入【序列】数据名：name" and, with the line count, "...\t条数：N".
QString StartText(const QString &word, const QString &name);
QString StartText(const QString &word, const QString &name, qsizetype lineCount);

// " 导入成功【序列】数据名：name" and, with the time taken, "...\t耗时：2.328秒".
QString SuccessText(const QString &word, const QString &name);
QString SuccessText(const QString &word, const QString &name, qint64 milliseconds);

// " 导入失败【序列】数据名：name\tdetail"
QString FailureText(const QString &word, const QString &name, const QString &detail);
// " 警告【序列】数据名：name\tdetail"
QString WarningText(const QString &word, const QString &name, const QString &detail);
// "第N行：cause"
QString LineDetail(qsizetype lineNumber, const QString &cause);
// The warning detail of dates that were not dates, naming the first such line.
QString InvalidDatesDetail(qsizetype count, qsizetype firstLine, const QString &firstText);
// The warning detail of lines that were not stored: how many, why, and the first one
// ("跳过3行（数值不是数字2行，…），第5行：数值不是数字：text").
QString SkippedDetail(const detail::SkippedLines &skipped);
// The warning detail of a file from which no record was stored.
QString NothingStoredDetail(qsizetype skippedLines);
// The line right after the success line, of what was written: " 写入：新增A条，替换B条，股票文件F个"
// (fileWord "股票文件" or "文件"); short, so that it fits the log's width.
QString WrittenText(qsizetype newRecords, qsizetype replacedRecords, const QString &fileWord, qsizetype files);
// The failure detail of a data name that is empty (an input file named ".txt").
QString EmptyNameDetail();
// The note that the first line, a header, was not imported.
QString HeaderSkippedDetail();

// Seconds from a millisecond count, shortest decimal form: 2328 -> "2.328", 12000 -> "12".
QString SecondsText(qint64 milliseconds);

// A listed file that has gone: " 文件不存在 <path>".
QString MissingFileText(const QString &path);
// The run's last line: files imported, time taken, and the files that failed, stored
// nothing or were missing (each part only when there are such files).
QString RunSummaryText(qsizetype imported, qint64 milliseconds, qsizetype failed, qsizetype empty, qsizetype missing);

// A string store file that could not be read: the message box text, the trace line
// (without its time stamp) and the log line, with the error's number and description.
QString StringReadErrorMessage(int number, const QString &description);
QString StringReadErrorTrace(const QString &name, int number, const QString &description);
QString StringReadErrorText(const QString &name, int number, const QString &description);
// The input or the string store file that could not be written: the log line.
QString StringWriteErrorText(const QString &name, int number, const QString &description);

// What an operation-log line tells, from its words after the time of day (the lines
// built here): a file's import started, went well or wrote its records; a warning; a
// failure (an import failed, a listed file missing, a string store file not read or not
// written); the run's summary; anything else.
enum class LogLineKind { Started, Succeeded, Written, Warning, Failure, Summary, Other };
LogLineKind KindOfLogLine(QStringView line);

// Details of a failure: a file not read or not written, with the system's detail.
QString UnreadableFileDetail(const QString &detail);
QString UnwritableFileDetail(const QString &detail);
// Causes of a skipped series line: fewer than three fields, a code out of range
// (quoted as the line has it).
QString TooFewFieldsCause();
QString CodeOutOfRangeCause(const QString &quotedCode);

// The overall bar's caption: "共计需要更新文件 N 个", and during a run "共计需要更新文件 d/N 个".
QString CountText(qsizetype total);
QString CountText(qsizetype done, qsizetype total);

}  // namespace lumenra::store
